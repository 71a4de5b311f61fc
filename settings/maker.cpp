// The About box's links to the maker.
#include "maker.h"

#include <cstring>

std::string web_link() { return std::string("http://") + kMakerWebAddress; }

std::string mail_link() {
    const std::string subject = std::string("\"") + kProductTitle + "\"";
    // The quotes are encoded along with the rest of the subject; a title "A 1" becomes
    // %22A%201%22.
    return std::string("mailto:") + kMakerSupportMail + "?Subject=" + percent_encode(subject.c_str());
}

std::string percent_encode(const char* text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned char so that bytes above 127 give a correct index into kHex.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const unsigned char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::strchr("-._~", c) != nullptr) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits become the first hex digit and the low four the second; 0xE9
            // becomes %E9.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
