#pragma once
// RTF bytes read back the way any RTF reader would, character by character with the bold state,
// the size and the colour in force: so that a test can say which characters a control word
// covers. Only what the program's files use is understood; other control words are passed over.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace rtfruns {

struct Char {
    char ch;        // the byte ('\n' for \par, '?' for \uN)
    bool bold;      // \b in force
    int halfPoints; // \fsN in force (0: none yet)
    int color;      // \cfN in force (0: the automatic colour)
};

struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct Text {
    std::vector<Char> chars;
    std::vector<Rgb> colors; // the colour table: index 0 is the automatic colour
    std::string plain() const {
        std::string s;
        for (const Char& c : chars) s += c.ch;
        return s;
    }
    // The table index of the colour; -1 when it is not in the table.
    int colorIndex(Rgb rgb) const {
        for (size_t i = 1; i < colors.size(); ++i)
            if (colors[i] == rgb) return int(i);
        return -1;
    }
};

inline Text parse(const std::string& rtf) {
    struct State {
        bool bold = false;
        int halfPoints = 0;
        int color = 0;
        bool skip = false; // a destination whose text is not document text
        bool colorTable = false;
    };
    Text out;
    std::vector<State> stack{State{}};
    Rgb pending;
    size_t i = 0;
    const size_t n = rtf.size();
    while (i < n) {
        State& s = stack.back();
        const char c = rtf[i];
        if (c == '{') {
            stack.push_back(s);
            ++i;
            continue;
        }
        if (c == '}') {
            if (stack.size() > 1) stack.pop_back();
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (s.colorTable && c == ';') {
                out.colors.push_back(pending);
                pending = Rgb{};
            } else if (!s.skip && !s.colorTable) {
                out.chars.push_back(Char{c, s.bold, s.halfPoints, s.color});
            }
            ++i;
            continue;
        }
        // A control symbol or word.
        ++i;
        if (i >= n) break;
        if (rtf[i] == '\'') {
            const int byte = int(std::strtol(rtf.substr(i + 1, 2).c_str(), nullptr, 16));
            if (!s.skip && !s.colorTable)
                out.chars.push_back(Char{char(byte), s.bold, s.halfPoints, s.color});
            i += 3;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(rtf[i]))) {
            if (!s.skip && !s.colorTable && rtf[i] != '*')
                out.chars.push_back(Char{rtf[i], s.bold, s.halfPoints, s.color});
            ++i;
            continue;
        }
        std::string word;
        while (i < n && std::isalpha(static_cast<unsigned char>(rtf[i]))) word += rtf[i++];
        bool hasParam = false;
        int param = 0;
        if (i < n && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i])))) {
            size_t end = i + 1;
            while (end < n && std::isdigit(static_cast<unsigned char>(rtf[end]))) ++end;
            param = std::atoi(rtf.substr(i, end - i).c_str());
            hasParam = true;
            i = end;
        }
        if (i < n && rtf[i] == ' ') ++i;
        if (word == "fonttbl" || word == "stylesheet" || word == "info") {
            s.skip = true;
        } else if (word == "colortbl") {
            s.colorTable = true;
        } else if (word == "red") {
            pending.red = param;
        } else if (word == "green") {
            pending.green = param;
        } else if (word == "blue") {
            pending.blue = param;
        } else if (word == "b") {
            s.bold = !hasParam || param != 0;
        } else if (word == "fs") {
            s.halfPoints = param;
        } else if (word == "cf") {
            s.color = param;
        } else if (word == "plain") {
            s.bold = false;
        } else if (word == "par" && !s.skip && !s.colorTable) {
            out.chars.push_back(Char{'\n', s.bold, s.halfPoints, s.color});
        } else if (word == "u" && !s.skip && !s.colorTable) {
            out.chars.push_back(Char{'?', s.bold, s.halfPoints, s.color});
            if (i < n && rtf[i] == '?') ++i; // the stand-in character
        }
    }
    return out;
}

} // namespace rtfruns
