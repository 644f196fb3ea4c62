#ifndef QV_LABELS_H
#define QV_LABELS_H

#include <string>
#include <vector>

// Labels for fixtures: a QR code that the Manual Entry wizard's scanner rule
// reads ("UID: 7A70-FFFFFF00"), the UID in plain text under it, and the
// fixture ID, DMX address and model when they are known. Drawn without the toolkit, so the window and
// the command-line tool make the same labels.

struct qvLabel {
    qvLabel() = default;
    qvLabel(std::string uid, std::string fixtureId) : Uid(std::move(uid)), FixtureId(std::move(fixtureId)) {}

    std::string Uid;       // in the log's form, "7A70-FFFFFF00"
    std::string FixtureId; // empty when not known
    std::string Model;     // what the fixture says it is; empty when not known
    int DmxAddress = 0;    // its DMX start address; 0 when not known
};

enum class qvLabelLayout {
    A4Sheet, // 4 x 6 labels of 52.5 x 49.5 mm on A4 paper
    Roll62,  // one label of 62 x 40 mm after another, on a 62 mm roll
};

// The QR code's text for a UID, exactly what the scanner rule looks for.
std::string qvLabelQrText(const std::string& uid);

// A QR code's modules, row by row; empty when the text cannot be encoded.
struct qvQrCode {
    int Width = 0;
    std::vector<bool> Dark;
};
qvQrCode qvEncodeQr(const std::string& text);

// Every UID with its fixture ID from a log's bytes, in UID order; the
// fixture ID of a UID's newest note wins.
std::vector<qvLabel> qvLabelsOfLog(const std::string& bytes);

// Writes the labels to path: a PDF (a page per sheet or per roll label),
// or a PNG (300 dpi) or SVG of the first page, with the other pages in
// files named path-2.png, path-3.png... Returns the files written, or an
// empty list with why in error.
std::vector<std::string> qvWriteLabels(const std::vector<qvLabel>& labels, qvLabelLayout layout,
                                       const std::string& path, std::string& error);

#endif
