#ifndef QV_TESTS_LABEL_DECODING_H
#define QV_TESTS_LABEL_DECODING_H

// Reads labels back as a scanner would: zbarimg over a picture of them.

#include <cstdio>
#include <set>
#include <string>

// The texts of every QR code zbarimg finds in a PNG file.
inline std::multiset<std::string> DecodeQrCodes(const std::string& png)
{
    std::multiset<std::string> texts;
    FILE* pipe = popen(("zbarimg -q --raw '" + png + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return texts;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        texts.insert(text);
    }
    pclose(pipe);
    return texts;
}

#endif
