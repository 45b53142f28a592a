#pragma once
// The installer's names of zones, areas, outputs or users, as the live pages
// show them after a number: the values of an alias group's codes in code
// order, or, without an alias group, the kind's word and the number.

#include <array>
#include <string>

class CGrup;

class AliasNames {
public:
    // Names held per kind.
    static constexpr int Count = 32;
    using Table = std::array<std::string, Count>;

    // Name i := the value text of the group's code i, for the codes the
    // table can hold; names past a shorter group's last code keep their text.
    // A null group gives word + " " + (i + 1) for every name.
    static void fill(Table& names, const CGrup* group, const char* word);

    // Name i of the table, or the empty text for an index outside it.
    static const std::string& at(const Table& names, int i);
};
