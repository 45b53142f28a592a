// Model loading on arbitrary file contents: whatever a damaged or hostile
// model file holds, loading it, walking what it built, reading its flash
// cells and clearing it must never crash, hang or leak, and the component's
// lists must stay consistent.
//
// Its seeds are the sample models (fuzz/corpus/model is data/models):
// fuzz_model <corpus folder> fuzz/corpus/model

#include "model/CCodi.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CMesura.h"
#include "model/CModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// One file per fuzzing process, rewritten for every input.
const std::string& modelPath()
{
    static const std::string path = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path()
            / ("kestrin-fuzz-model-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        return (folder / "FUZZ-1.xml").string();
    }();
    return path;
}

int walk(const CGrup& group, int depth)
{
    // Groups form a tree: no cycle can make a walk endless.
    if (depth > 4) {
        std::abort();
    }
    int codes = group.getCodeCount();
    for (int i = 0; i < group.getCodeCount(); ++i) {
        if (group.getCode(i) == nullptr) {
            std::abort();
        }
        group.getCode(i)->valueToBytes();
    }
    for (int i = 0; i < group.getSubgroupCount(); ++i) {
        const CGrup* sub = group.getSubgroup(i);
        if (sub == nullptr || sub->getParent() != &group) {
            std::abort();
        }
        codes += walk(*sub, depth + 1);
    }
    return codes;
}

void check(CModel& model)
{
    for (int i = 0; i < model.getCodeCount(); ++i) {
        CCodi* code = model.getCode(i);
        // Ids are unique in the list and the index finds each one.
        if (code == nullptr || model.findCode(code->getId()) != code) {
            std::abort();
        }
    }
    walk(model.getRootGroup(), 0);
    walk(model.getStateRootGroup(), 0);

    for (int f = 0; f < model.getFlashGroupCount(); ++f) {
        CFlashGrup* group = model.getFlashGroup(f);
        int elements = group->getElementCount();
        for (int e = -1; e <= elements && e < 64; ++e) {
            for (int c = -1; c <= group->getColumnCount(); ++c) {
                group->getColumnText(e, c);
                group->setColumnValue(e, c, "1234");
            }
            group->getElementData(e);
        }
        for (int i = 0; i < group->getFileCount(); ++i) {
            group->getFile(i)->getDataLength();
        }
        group->revertValues();
    }

    CEstat& state = model.getState();
    state.computeAnalogs();
    state.computeOutputs();
    state.computeRelays();
    for (int i = 0; i <= state.getAnalogCount(); ++i) {
        if (CMesura* measure = state.getAnalog(i)) {
            measure->getValueText();
        }
    }
    state.getCoverageLevel();
    model.isModified();
    model.clearModified();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = modelPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);

    CModel model;
    model.setBusDir("01");
    model.loadFile(path);
    check(model);

    // Loading again over what is there gives a clean component, and clearing
    // leaves nothing behind but the bus address.
    model.loadFile(path);
    check(model);
    model.clear();
    if (model.getCodeCount() != 0 || model.getFlashGroupCount() != 0
        || model.getRootGroup().getSubgroupCount() != 0 || model.getStateRootGroup().getSubgroupCount() != 0) {
        std::abort();
    }
    return 0;
}
