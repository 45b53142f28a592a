#pragma once
// The catalogue of model-definition files of one folder: which models, and
// which versions of each, the program can program. Only the file names
// models/<model>-<version>.xml are looked at; no file is opened.

#include <string>
#include <vector>

class CModelList {
public:
    CModelList() = default;

    // Lists the folder's files matching "*-*.xml". The list of names is
    // replaced only when at least one file matches; a folder without model
    // files (or no folder) keeps what the previous scan found.
    void scan(const std::string& folder);

    // Rebuilds the distinct model ids from the file names, in file order.
    void buildModels();

    int getModelCount() const;
    std::string getModel(int index) const;
    int getVersionCount(const std::string& modelId) const;
    std::string getVersion(const std::string& modelId, int index) const;

    // The model id of a file name: its text before the first '-' (the whole
    // name when there is none).
    static std::string modelIdOf(const std::string& fileName);
    // The version of a file name: its text between the first '-' and the
    // final ".xml", so that model id and version rebuild the file's name.
    static std::string versionOf(const std::string& fileName);

private:
    std::vector<std::string> m_models;
    std::vector<std::string> m_files;
};
