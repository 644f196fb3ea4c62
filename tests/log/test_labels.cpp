/*
 * Proves labels by reading them back: they are written to a temporary folder, decoded from the
 * image and compared with the UIDs put in. AsPng brings SVG and PDF pages to PNG, DecodeCells cuts
 * a sheet into its cells, and ExpectedCells lists the texts in the same reading order. Other tests
 * cover output that is refused, labels drawn from the text of a log, and the exit status of the
 * command-line tool. The conversions run rsvg-convert and pdftoppm, which must be installed.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdlib>
#include <set>

#include "log/qvLabels.h"
#include "tests/label_decoding.h"
#include "tests/log/process_support.h"
#include "tests/test_support.h"

namespace {

// Together these hold every hexadecimal digit in both halves of a UID.
const std::vector<qvLabel> EveryDigit = {
    {"0123-456789AB", "1"}, {"CDEF-01234567", ""}, {"89AB-CDEF0123", "65535"}, {"FFFF-FFFFFFFF", "7"}};

// What a scanner sees of one label after another: a sheet's PNG cut into
// its columns x rows cells, each decoded alone, in reading order.
std::vector<std::multiset<std::string>> DecodeCells(const std::string& png, int columns, int rows, TempFolder& folder)
{
    // Decoding each cell alone shows that a code sits in its own place; a scan of the whole sheet
    // would only show that it is somewhere.
    std::vector<std::multiset<std::string>> cells;
    cairo_surface_t* sheet = cairo_image_surface_create_from_png(png.c_str());
    EXPECT_EQ(cairo_surface_status(sheet), CAIRO_STATUS_SUCCESS) << png;
    // Whole pixels only: a height of 3508 over 6 rows gives 584, and the 4 pixels left over at the
    // bottom belong to no cell.
    const int width = cairo_image_surface_get_width(sheet) / columns;
    const int height = cairo_image_surface_get_height(sheet) / rows;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
            cairo_t* cr = cairo_create(cell);
            // The negative offset moves the wanted cell to the origin: with cells 620 wide, column
            // 2 shifts the sheet by -1240. What falls outside the small surface is clipped.
            cairo_set_source_surface(cr, sheet, -column * width, -row * height);
            cairo_paint(cr);
            cairo_destroy(cr);
            // The same file is overwritten for each cell, so it has to be decoded before the next
            // one is drawn.
            const std::string file = folder.File("cell.png");
            cairo_surface_write_to_png(cell, file.c_str());
            cairo_surface_destroy(cell);
            cells.push_back(DecodeQrCodes(file));
        }
    }
    cairo_surface_destroy(sheet);
    return cells;
}

// The texts expected in each cell of a sheet: one code per label, then none.
std::vector<std::multiset<std::string>> ExpectedCells(const std::vector<qvLabel>& labels, size_t cells)
{
    // Cells start out as empty sets, so a code in a cell without a label fails the comparison. A
    // multiset also tells a code found twice from one found once.
    std::vector<std::multiset<std::string>> expected(cells);
    for (size_t i = 0; i < labels.size() && i < cells; ++i)
        expected[i].insert(qvLabelQrText(labels[i].Uid));
    return expected;
}

// A page of any format as a PNG zbarimg can read.
std::string AsPng(const std::string& file, TempFolder& folder)
{
    const std::string png = folder.File("page.png");
    std::string command;
    // The length is checked first because size() - 4 would wrap round for a shorter name. pdftoppm
    // adds .png by itself, so the ending is taken off the name it is given.
    if (file.size() > 4 && file.substr(file.size() - 4) == ".svg")
        command = "rsvg-convert -d 300 -p 300 -o '" + png + "' '" + file + "'";
    else if (file.size() > 4 && file.substr(file.size() - 4) == ".pdf")
        command = "pdftoppm -r 300 -png -singlefile '" + file + "' '" + png.substr(0, png.size() - 4) + "'";
    else
        return file;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return png;
}

TEST(Labels, ScannedBackTheyGiveExactlyTheTextsPutIn)
{
    // The code holds more than the bare UID: the prefix is part of what a scanner returns.
    EXPECT_EQ(qvLabelQrText("7A70-FFFFFF00"), "UID: 7A70-FFFFFF00");
    struct Case {
        const char* File;
        qvLabelLayout Layout;
    };
    for (const Case c : {Case{"sheet.png", qvLabelLayout::A4Sheet}, Case{"sheet.svg", qvLabelLayout::A4Sheet},
                         Case{"sheet.pdf", qvLabelLayout::A4Sheet}, Case{"roll.pdf", qvLabelLayout::Roll62}}) {
        SCOPED_TRACE(c.File);
        TempFolder folder;
        std::string error;
        const std::vector<std::string> written = qvWriteLabels(EveryDigit, c.Layout, folder.File(c.File), error);
        // The first path is used below, so nothing can be checked without it.
        ASSERT_EQ(written.size(), 1u) << error;
        if (c.Layout == qvLabelLayout::A4Sheet) {
            // A sheet has 4 x 6 = 24 cells. The four labels fill the first row, and the other 20
            // cells must hold no code.
            EXPECT_EQ(DecodeCells(AsPng(written[0], folder), 4, 6, folder), ExpectedCells(EveryDigit, 24));
        } else {
            // A page per label: each page holds one code, in order.
            const std::string pages = folder.File("roll");
            // Writes one image per page, numbered from 1. With four pages the numbers need no
            // leading zeros: roll-1.png to roll-4.png.
            ASSERT_EQ(std::system(("pdftoppm -r 300 -png '" + written[0] + "' '" + pages + "'").c_str()), 0);
            for (size_t i = 0; i < EveryDigit.size(); ++i)
                EXPECT_EQ(DecodeQrCodes(pages + "-" + std::to_string(i + 1) + ".png"),
                          std::multiset<std::string>{qvLabelQrText(EveryDigit[i].Uid)});
        }
    }
}

TEST(Labels, MoreLabelsThanASheetHoldsGoOnFurtherPages)
{
    std::vector<qvLabel> labels;
    for (int i = 0; i < 30; ++i) {
        char uid[16];
        // The UID takes 13 characters and the closing null, which fits into 16. The last one, for
        // 29, is 7A70-0000001D.
        std::snprintf(uid, sizeof uid, "7A70-%08X", i);
        labels.push_back({uid, std::to_string(i)});
    }
    TempFolder folder;
    std::string error;
    const std::vector<std::string> written = qvWriteLabels(labels, qvLabelLayout::A4Sheet, folder.File("l.png"), error);
    // A PNG holds a single page, so the second one goes to a file of its own, with -2 before the
    // ending, while the first keeps the name asked for.
    ASSERT_EQ(written, (std::vector<std::string>{folder.File("l.png"), folder.File("l-2.png")}));
    // 24 labels fill the first sheet and 6 are left, so 18 cells of the second must be empty.
    const std::vector<qvLabel> first(labels.begin(), labels.begin() + 24), rest(labels.begin() + 24, labels.end());
    EXPECT_EQ(DecodeCells(written[0], 4, 6, folder), ExpectedCells(first, 24));
    EXPECT_EQ(DecodeCells(written[1], 4, 6, folder), ExpectedCells(rest, 24));
}

TEST(Labels, ProblemsAreToldNotWritten)
{
    TempFolder folder;
    std::string error;
    EXPECT_TRUE(qvWriteLabels(EveryDigit, qvLabelLayout::A4Sheet, folder.File("l.jpg"), error).empty());
    // The message for an unknown ending names a format that would work.
    EXPECT_NE(error.find(".pdf"), std::string::npos);
    // No labels means no file, not an empty sheet.
    EXPECT_TRUE(qvWriteLabels({}, qvLabelLayout::A4Sheet, folder.File("l.png"), error).empty());
    EXPECT_TRUE(qvWriteLabels(EveryDigit, qvLabelLayout::A4Sheet, folder.File("no/such/folder/l.png"), error).empty());
    EXPECT_NE(error.find("no/such/folder"), std::string::npos);
}

TEST(Labels, ALogGivesEachUidOnceWithItsNewestFixtureId)
{
    // The time decides, not the first line met: ID 20 at 2000 outlasts 10 at 1000 and then gives
    // way to 30 at 3000. The quoted comma must not shift the columns, or the empty fixture ID
    // would be read from another field.
    const std::string log = "EPOCH Time,ISO Date,ISO Time,UID,Note,Showname,Fixture ID,Username\n"
                            "2000,d,t,7A70-00000002,new,s,20,u\n"
                            "1000,d,t,7A70-00000002,old,s,10,u\n"
                            "1500,d,t,0001-00000001,\"a, b\",s,,u\n"
                            "3000,d,t,7A70-00000002,newest,s,30,u\n";
    const std::vector<qvLabel> labels = qvLabelsOfLog(log);
    ASSERT_EQ(labels.size(), 2u);
    // Sorted by UID, although this one comes third in the log.
    EXPECT_EQ(labels[0].Uid, "0001-00000001");
    EXPECT_EQ(labels[0].FixtureId, "");
    EXPECT_EQ(labels[1].Uid, "7A70-00000002");
    EXPECT_EQ(labels[1].FixtureId, "30");
}

TEST(LabelsTool, MakesLabelsFromUidsOrALogAndRefusesWrongInput)
{
    TempFolder folder;
    // This log has no heading, so its first line must already count as a note.
    WriteBytes(folder.File("log.csv"), "1000,d,t,0123-456789AB,x,s,5,u\n2000,d,t,CDEF-01234567,y,s,6,u\n");
    struct Case {
        std::vector<std::string> Arguments;
        int Status;
        std::multiset<std::string> Texts; // read back from out.png
    };
    // Status 0 means labels were written, 2 that the arguments are wrong (no UID, an unknown
    // layout, no output file), and 1 that the log named could not be read. UIDs may be typed with
    // a colon or as a plain number after 0x.
    const Case cases[] = {
        {{"-o", folder.File("out.png"), "0123:456789ab", "0xcdef01234567"}, 0,
         {"UID: 0123-456789AB", "UID: CDEF-01234567"}},
        {{"--layout", "a4", "-o", folder.File("out.png"), "--from-log", folder.File("log.csv")}, 0,
         {"UID: 0123-456789AB", "UID: CDEF-01234567"}},
        {{"-o", folder.File("out.png"), "lamp"}, 2, {}},
        {{"-o", folder.File("out.png"), "--layout", "folded", "0123-456789AB"}, 2, {}},
        {{"0123-456789AB"}, 2, {}},
        {{"-o", folder.File("out.png"), "--from-log", folder.File("missing.csv")}, 1, {}},
    };
    for (const Case& c : cases) {
        // An image left by the case before could otherwise be decoded as this one's result.
        std::remove(folder.File("out.png").c_str());
        std::vector<std::string> arguments = c.Arguments;
        // The program comes first in the list. After this the list has at least two entries, so
        // arguments[1] in the message below exists.
        arguments.insert(arguments.begin(), QV_LABELS);
        EXPECT_EQ(WaitExit(Spawn(arguments)), c.Status) << arguments[1] << " " << arguments.back();
        if (c.Status == 0) {
            EXPECT_EQ(DecodeQrCodes(folder.File("out.png")), c.Texts);
        }
    }
}

} // namespace
