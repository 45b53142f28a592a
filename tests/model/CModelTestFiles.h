#pragma once
// Model files written by the model and catalogue tests: a private temporary
// folder, removed with everything in it, and a model loaded from a text.

#include "model/CModel.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class CModelTempFolder {
public:
    CModelTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-model-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        path_ = made != nullptr ? made : "";
    }
    ~CModelTempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    CModelTempFolder(const CModelTempFolder&) = delete;
    CModelTempFolder& operator=(const CModelTempFolder&) = delete;

    const std::string& path() const { return path_; }

    // Writes the text byte for byte into a file of the folder; gives its path.
    std::string write(const std::string& name, const std::string& text) const
    {
        std::string file = path_ + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::string path_;
};

// Loads a model file holding the text (its lines are joined as any file's).
inline bool loadModelText(CModel& model, const std::string& text, const std::string& name = "T1-1.xml")
{
    CModelTempFolder folder;
    return model.loadFile(folder.write(name, text));
}

// Wraps groups and sections in a model element.
inline std::string inModel(const std::string& body)
{
    return "<model id=\"T1\" versio=\"1\">\n" + body + "\n</model>\n";
}
