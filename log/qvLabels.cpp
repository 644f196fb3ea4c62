/*
 * Draws fixture labels onto PDF, PNG or SVG pages with cairo, and collects such labels from a
 * log's bytes. qvWriteLabels picks the format from the path's ending, splits the labels into pages
 * and gives each page a context scaled to millimetres, so that DrawLabel and its helpers use the
 * same measures for all formats. A PDF keeps one surface for all its pages, while PNG and SVG get
 * a surface and a file per page. When a step fails, qvWriteLabels returns an empty list with the
 * reason in error.
 */
#include "log/qvLabels.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <map>
#include <memory>
#include <qrencode.h>

#include "log/qvLogBytes.h"
#include "log/qvText.h"
#include "log/qvNoteLine.h"

namespace {

// cairo sizes PDF and SVG surfaces in points, 72 to an inch of 25.4 mm: 210 mm becomes about
// 595.3.
constexpr double PointsPerMm = 72.0 / 25.4;
constexpr double PngDpi = 300;
constexpr int QuietModules = 4; // the white border a QR code needs

struct Geometry {
    double PageWidth, PageHeight; // mm
    double LabelWidth, LabelHeight;
    int Columns, Rows;
    double QrSize;   // mm
    double TextSize; // mm, the UID's letters
};

Geometry GeometryOf(qvLabelLayout layout)
{
    if (layout == qvLabelLayout::Roll62)
        return {62, 40, 62, 40, 1, 1, 26, 4.2};
    // 4 x 52.5 = 210 and 6 x 49.5 = 297, so the labels fill the sheet and the margins in
    // qvWriteLabels come to 0. A layout whose labels exceed its page would make them negative.
    return {210, 297, 52.5, 49.5, 4, 6, 30, 3.6};
}

enum class Format { Pdf, Png, Svg, Unknown };

Format FormatOf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // Without a dot the ending is empty and the format Unknown. Case does not matter: "labels.PDF"
    // is a PDF.
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    if (extension == "pdf")
        return Format::Pdf;
    if (extension == "png")
        return Format::Png;
    if (extension == "svg")
        return Format::Svg;
    return Format::Unknown;
}

std::string PagePath(const std::string& path, size_t page)
{
    if (page == 0)
        return path;
    // Page index 1 of "labels.png" gives "labels-2.png". The path must have a dot, or the second
    // substr throws; FormatOf has turned other paths away by now.
    const size_t dot = path.rfind('.');
    return path.substr(0, dot) + "-" + std::to_string(page + 1) + path.substr(dot);
}

void DrawQr(cairo_t* cr, const qvQrCode& code, double x, double y, double size)
{
    // The size includes the white border: a code 25 modules wide takes 33, so at 30 mm a module
    // measures about 0.91 mm.
    const int modules = code.Width + 2 * QuietModules;
    const double module = size / modules;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, x, y, size, size);
    cairo_fill(cr);
    // Sharp module edges: grey seams between modules make scanners stumble.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The dark modules are gathered in one path, which a single fill below paints.
    for (int row = 0; row < code.Width; ++row)
        for (int column = 0; column < code.Width; ++column)
            if (code.Dark[static_cast<size_t>(row * code.Width + column)])
                cairo_rectangle(cr, x + (column + QuietModules) * module, y + (row + QuietModules) * module, module,
                                module);
    cairo_fill(cr);
    // The context goes on to draw text and further labels, which need smooth edges again.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void DrawCentredText(cairo_t* cr, const std::string& text, double centreX, double baseline, double size, bool bold,
                     double maxWidth)
{
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance grows with the font size, so scaling by the ratio makes the text fit: 97 mm in a
    // width of 48.5 halves the size. The extents are measured again because the centring below
    // uses them.
    if (extents.x_advance > maxWidth) {
        cairo_set_font_size(cr, size * maxWidth / extents.x_advance);
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    // x_bearing is the gap from the origin to the ink's left edge; taking it off centres the
    // visible letters rather than the advance.
    cairo_move_to(cr, centreX - extents.width / 2 - extents.x_bearing, baseline);
    cairo_show_text(cr, text.c_str());
}

// The lines under the UID: fixture ID and DMX address on one, the model on the next.
std::vector<std::string> DetailLines(const qvLabel& label)
{
    std::string numbers;
    if (!label.FixtureId.empty())
        numbers = QV_("Fixture ") + label.FixtureId;
    if (label.DmxAddress > 0)
        numbers += (numbers.empty() ? "" : " \u00B7 ") + std::string(QV_("DMX ")) + std::to_string(label.DmxAddress);
    std::vector<std::string> lines;
    if (!numbers.empty())
        lines.push_back(numbers);
    if (!label.Model.empty())
        lines.push_back(label.Model);
    return lines;
}

// One label with its top left corner at x, y (mm; the context draws in mm).
// The QR code gives up height when the lines under it need it.
bool DrawLabel(cairo_t* cr, const qvLabel& label, const Geometry& g, double x, double y)
{
    // Encoded before anything is drawn, so a UID that cannot be encoded leaves no half label on
    // the page.
    const qvQrCode code = qvEncodeQr(qvLabelQrText(label.Uid));
    if (code.Width == 0)
        return false;
    const std::vector<std::string> details = DetailLines(label);
    const double uidLine = g.TextSize * 1.1, detailSize = g.TextSize * 0.85, detailLine = g.TextSize * 1.2;
    const double top = y + 2;
    const double below = uidLine + detailLine * details.size() + 1;
    // On the roll, two detail lines need 4.62 + 2 x 5.04 + 1 = 15.7 mm below the code, leaving 40
    // - 2 - 15.7 = 22.3 instead of 26. On the A4 sheet 33.9 are left, so the code keeps its 30.
    const double qrSize = std::min(g.QrSize, g.LabelHeight - 2 - below);
    const double qrX = x + (g.LabelWidth - qrSize) / 2;
    const double centre = x + g.LabelWidth / 2, textWidth = g.LabelWidth - 4;
    DrawQr(cr, code, qrX, top, qrSize);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Text hangs from the code's actual lower edge, so the lines move up with a smaller code.
    double baseline = top + qrSize + uidLine;
    DrawCentredText(cr, label.Uid, centre, baseline, g.TextSize, true, textWidth);
    for (const std::string& line : details) {
        baseline += detailLine;
        DrawCentredText(cr, line, centre, baseline, detailSize, false, textWidth);
    }
    return true;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

Surface CreateSurface(Format format, const std::string& path, const Geometry& g)
{
    const double width = g.PageWidth * PointsPerMm, height = g.PageHeight * PointsPerMm;
    switch (format) {
    case Format::Pdf: return Surface(cairo_pdf_surface_create(path.c_str(), width, height));
    case Format::Svg: return Surface(cairo_svg_surface_create(path.c_str(), width, height));
    case Format::Png:
        // Whole pixels, cut off rather than rounded: 62 x 40 mm gives 732 x 472.
        return Surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(g.PageWidth / 25.4 * PngDpi),
                                                  static_cast<int>(g.PageHeight / 25.4 * PngDpi)));
    case Format::Unknown: break;
    }
    return nullptr;
}

// A context that draws in millimetres on a white page.
Context PageContext(cairo_surface_t* surface, Format format)
{
    Context cr(cairo_create(surface));
    // One millimetre becomes about 11.81 pixels for PNG and 2.83 points for PDF and SVG.
    cairo_scale(cr.get(), format == Format::Png ? PngDpi / 25.4 : PointsPerMm,
                format == Format::Png ? PngDpi / 25.4 : PointsPerMm);
    // A new RGB24 image starts out black, so the page has to be painted before the labels.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    return cr;
}

bool Finish(cairo_surface_t* surface, Format format, const std::string& path, std::string& error)
{
    // The PNG is written before the surface is finished, since a finished one can no longer be
    // used as a source. For PDF and SVG, finishing completes the output, so the status is read
    // only after it.
    cairo_surface_flush(surface);
    if (format == Format::Png && cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path;
        return false;
    }
    cairo_surface_finish(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(cairo_surface_status(surface));
        return false;
    }
    return true;
}

} // namespace

std::string qvLabelQrText(const std::string& uid)
{
    return "UID: " + uid;
}

qvQrCode qvEncodeQr(const std::string& text)
{
    qvQrCode code;
    // Version 0 lets the library choose the smallest code that holds the text at this error
    // correction level. On failure Width stays 0, which DrawLabel tests.
    QRcode* encoded = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
    if (!encoded)
        return code;
    code.Width = encoded->width;
    code.Dark.resize(static_cast<size_t>(encoded->width * encoded->width));
    // The lowest bit of a module's byte says whether it is dark; the others describe its role in
    // the code and are masked off.
    for (size_t i = 0; i < code.Dark.size(); ++i)
        code.Dark[i] = (encoded->data[i] & 1) != 0;
    QRcode_free(encoded);
    return code;
}

std::vector<qvLabel> qvLabelsOfLog(const std::string& bytes)
{
    struct Newest {
        long long Seconds = -1;
        std::string FixtureId;
    };
    // The sorted map puts the labels in UID order and merges the notes of one UID.
    std::map<std::string, Newest> uids;
    qvForEachRecord(bytes, 0, [&](const std::vector<std::string>& fields) {
        // Skips records too short to have a fixture column, which is read below, and those without
        // a UID.
        if (fields.size() <= qvNOTE_FIXTURE || fields[qvNOTE_UID].empty())
            return;
        Newest& newest = uids[fields[qvNOTE_UID]];
        const long long seconds = qvSecondsOfMilliseconds(fields[qvNOTE_TIMESTAMP]);
        // On equal seconds the record read later wins. An empty fixture ID is taken over too, so a
        // newest note without one leaves the label without one.
        if (seconds >= newest.Seconds) {
            newest.Seconds = seconds;
            newest.FixtureId = fields[qvNOTE_FIXTURE];
        }
    });
    std::vector<qvLabel> labels;
    // The log gives only these two values; Model and DmxAddress keep their defaults, and
    // DetailLines leaves them out.
    for (const auto& [uid, newest] : uids)
        labels.push_back({uid, newest.FixtureId});
    return labels;
}

std::vector<std::string> qvWriteLabels(const std::vector<qvLabel>& labels, qvLabelLayout layout,
                                       const std::string& path, std::string& error)
{
    const Format format = FormatOf(path);
    if (format == Format::Unknown) {
        error = "the labels file must end in .pdf, .png or .svg";
        return {};
    }
    if (labels.empty()) {
        error = "no labels to make";
        return {};
    }
    const Geometry g = GeometryOf(layout);
    const size_t perPage = static_cast<size_t>(g.Columns * g.Rows);
    // Rounded up: 25 labels at 24 a sheet give (25 + 23) / 24 = 2 pages.
    const size_t pages = (labels.size() + perPage - 1) / perPage;
    const double marginX = (g.PageWidth - g.Columns * g.LabelWidth) / 2;
    const double marginY = (g.PageHeight - g.Rows * g.LabelHeight) / 2;
    std::vector<std::string> written;
    Surface surface;
    for (size_t page = 0; page < pages; ++page) {
        const std::string pagePath = format == Format::Pdf ? path : PagePath(path, page);
        // The PDF surface is made on the first pass and reused. For the other formats the
        // assignment also releases the surface of the page before, which Finish has already
        // closed.
        if (!surface || format != Format::Pdf)
            surface = CreateSurface(format, pagePath, g);
        // cairo reports a failed creation through the status of the surface it returns, not
        // through null, so both are tested.
        if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            error = "cannot create " + pagePath;
            return {};
        }
        {
            // The context lives in this block so that it is gone before Finish closes the surface.
            Context cr = PageContext(surface.get(), format);
            for (size_t i = page * perPage; i < std::min(labels.size(), (page + 1) * perPage); ++i) {
                // Slots run row by row: on the A4 sheet slot 5 is column 1, row 1, at x 52.5 and y
                // 49.5.
                const size_t slot = i - page * perPage;
                const double x = marginX + static_cast<double>(slot % static_cast<size_t>(g.Columns)) * g.LabelWidth;
                const double y = marginY + static_cast<double>(slot / static_cast<size_t>(g.Columns)) * g.LabelHeight;
                if (!DrawLabel(cr.get(), labels[i], g, x, y)) {
                    error = "cannot make a QR code of " + labels[i].Uid;
                    return {};
                }
            }
            // Ends the PDF page, so the next pass starts on an empty one of the same surface.
            if (format == Format::Pdf)
                cairo_show_page(cr.get());
        }
        if (format != Format::Pdf) {
            if (!Finish(surface.get(), format, pagePath, error))
                return {};
            written.push_back(pagePath);
        }
    }
    // The PDF is finished once, after its last page, and listed as a single file.
    if (format == Format::Pdf) {
        if (!Finish(surface.get(), format, path, error))
            return {};
        written.push_back(path);
    }
    return written;
}
