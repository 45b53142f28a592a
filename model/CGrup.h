#pragma once
// A group of programming codes and subgroups: one node of a component's code
// tree. It carries how its codes travel to the panel (own bus address, block
// transfer with stride, skipped by Receive or Send) and how its bit grid is
// shown. The component owns the codes and groups; a group only points at them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCodi;

class CGrup {
public:
    static constexpr int BitCount = 8;

    CGrup() = default;
    CGrup(const CGrup&) = delete;
    CGrup& operator=(const CGrup&) = delete;

    const std::string& getDescr() const { return descr; }
    bool setDescr(std::string_view text);
    const std::string& getId() const { return id; }
    bool setId(std::string_view text);
    const std::string& getBusDir() const { return busDir; }
    bool setBusDir(std::string_view text);
    bool hasBusDir() const { return !busDir.empty(); }

    CGrup* getParent() const { return parent; }
    void setParent(CGrup* group);

    bool isBits() const { return bits; }
    bool isSeguits() const { return seguits; }
    bool isNoRecv() const { return norecv; }
    bool isNoSend() const { return nosend; }
    bool isGirat() const { return girat; }
    // These flags only ever turn on; clear() turns them off.
    bool setBits();
    bool setSeguits();
    bool setNoRecv();
    bool setNoSend();
    bool setGirat(bool on);

    // Stride of a block group in bytes; 0 means the size of the first code.
    int32_t getDistancia() const { return distancia; }
    bool setDistancia(int32_t bytes);

    // A block group's bytes as the panel last gave them, the memory between
    // its codes included; empty until the group is first received.
    const std::vector<uint8_t>& getBlockImage() const { return blockImage; }
    // Takes the first count bytes of a received block; bytes past them keep
    // what an earlier receive gave.
    void setBlockImage(const uint8_t* bytes, int32_t count);

    // Index 0-7; a larger index reads bit 0's description and is refused on write.
    const std::string& getBitDescr(int i) const;
    bool setBitDescr(int i, std::string_view text);

    int addCode(CCodi* code);
    int addSubgroup(CGrup* group);
    int getCodeCount() const { return static_cast<int>(codes.size()); }
    int getSubgroupCount() const { return static_cast<int>(subgroups.size()); }
    // Null for an index out of range.
    CCodi* getCode(int i) const;
    CGrup* getSubgroup(int i) const;

    // Walks of the tree: own codes first, then each subgroup depth first.
    bool isModified() const;
    void clearModified();
    bool resetToDefaults();

    // Empties lists, texts and flags; the codes and groups stay alive.
    void clear();

private:
    std::string descr;
    std::string id;
    std::string busDir;
    CGrup* parent = nullptr;
    std::vector<CCodi*> codes;
    std::vector<CGrup*> subgroups;
    std::array<std::string, BitCount> bitDescr;
    bool bits = false;
    bool seguits = false;
    bool norecv = false;
    bool nosend = false;
    bool girat = false;
    int32_t distancia = 0;
    std::vector<uint8_t> blockImage;
};
