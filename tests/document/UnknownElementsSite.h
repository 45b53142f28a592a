#pragma once
// An installation file of the sample main panel whose data section holds
// count elements the program does not know, <zq>0</zq> to <zq>count-1</zq>
// one a line: a million of them make a file of about 16 MB, whose reader
// trace runs to some 35 MB.

#include <string>

inline std::string unknownElementsSite(int count)
{
    std::string text = "<instalacio>\n\t<dades>\n\t\t<nominstal>Unknown</nominstal>\n";
    text.reserve(text.size() + static_cast<size_t>(count) * 16 + 200);
    for (int i = 0; i < count; ++i)
        text.append("<zq>").append(std::to_string(i)).append("</zq>\n");
    text += "\t</dades>\n\t<component id=\"0\" model=\"KX100\" versio=\"2\">\n\t\t<busdir>0</busdir>\n"
            "\t</component>\n</instalacio>\n";
    return text;
}
