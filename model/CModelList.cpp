/*
 * Keeps the file names of one folder scan and derives model ids and versions from their text.
 * Version queries split the kept names on every call, while model queries use the id list that
 * buildModels made. After a scan, buildModels must therefore run again, or the two can disagree.
 */
#include "model/CModelList.h"

#include "platform/DirectoryListing.h"

#include <algorithm>

namespace {
const char ModelFilePattern[] = "*-*.xml";
const char ModelFileExtension[] = ".xml";
}

void CModelList::scan(const std::string& folder)
{
    std::vector<std::string> names = listDirectory(folder, ModelFilePattern);
    if (!names.empty()) {
        m_files = std::move(names);
    }
}

void CModelList::buildModels()
{
    m_models.clear();
    for (const std::string& name : m_files) {
        std::string id = modelIdOf(name);
        if (std::find(m_models.begin(), m_models.end(), id) == m_models.end()) {
            m_models.push_back(std::move(id));
        }
    }
}

int CModelList::getModelCount() const
{
    return static_cast<int>(m_models.size());
}

std::string CModelList::getModel(int index) const
{
    if (index < 0 || index >= getModelCount()) {
        return std::string();
    }
    return m_models[index];
}

int CModelList::getVersionCount(const std::string& modelId) const
{
    return static_cast<int>(std::count_if(m_files.begin(), m_files.end(),
        [&modelId](const std::string& name) { return modelIdOf(name) == modelId; }));
}

std::string CModelList::getVersion(const std::string& modelId, int index) const
{
    if (index < 0) {
        return std::string();
    }
    for (const std::string& name : m_files) {
        // The index drops only on a name of this model, because && stops at a mismatch: index 1
        // passes one match and returns the second.
        if (modelIdOf(name) == modelId && index-- == 0) {
            return versionOf(name);
        }
    }
    return std::string();
}

std::string CModelList::modelIdOf(const std::string& fileName)
{
    return fileName.substr(0, fileName.find('-'));
}

std::string CModelList::versionOf(const std::string& fileName)
{
    size_t dash = fileName.find('-');
    if (dash == std::string::npos) {
        return std::string();
    }
    size_t end = fileName.size();
    const size_t extensionLength = sizeof(ModelFileExtension) - 1;
    // For "AB-12.xml" the end moves from 9 to 5, leaving "12". Without the length test, "A-1"
    // would wrap the subtraction and make compare throw.
    if (end - dash - 1 >= extensionLength
        && fileName.compare(end - extensionLength, extensionLength, ModelFileExtension) == 0) {
        end -= extensionLength;
    }
    return fileName.substr(dash + 1, end - dash - 1);
}
