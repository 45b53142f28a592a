// Flash tables and files: erase, write in 16-byte blocks, read and verify.

#include "controller/CGestor.h"

#include "controller/ControllerTexts.h"
#include "link/ProtocolCodes.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/CModel.h"
#include "model/Helpers.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int BlockBytes = 16;
// A sector of a file is 4096 bytes: 256 blocks.
constexpr int BlocksPerSector = CFitxer::SectorSize / BlockBytes;
// Block addresses are 16 bits wide.
constexpr int LastBlock = 0xFFFF;
// The first two blocks of the flash hold what the panel itself keeps there.
constexpr int FirstWritableBlock = 2;
// An erased area is ready only after the panel's own erase time.
constexpr int PauseSliceMs = 100;
constexpr int TableErasePauseSlices = 10;
constexpr int FileErasePauseSlices = 40;
// Read retries of a table whose reply never came.
constexpr int TableReadRetries = 3;

const char* const DeletingText = "Deleting flash memory...";
const char* const SendingText = "Sending flash table...";
const char* const NothingWrittenText = "Nothing was erased or written.";

std::string differenceText(int element)
{
    return "Diferences verifying code " + intToString(element) + "\n" + "Verifying process stops here.";
}

} // namespace

bool CGestor::flashDestination(CFlashGrup* flashGroup, std::string& destination)
{
    if (!requireConnection())
        return false;
    if (flashGroup->hasBusDir()) {
        if (!mayAddressOwnBusDir(flashGroup->getBusDir(), "Flash group " + flashGroup->getDescr()))
            return false;
        destination = flashGroup->getBusDir();
        return true;
    }
    CModel* component = targetComponent();
    if (!mayAddress(component))
        return false;
    destination = component->getBusDir();
    return true;
}

bool CGestor::sendFlashBlock(const std::string& destination, int block, const unsigned char* data, int count)
{
    std::string address = intToHexString(block);
    if (!protocol.buildFlashWrite(destination, address, data, count) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    if (!checkAbort())
        return false;
    return stepProgress(1, std::string());
}

bool CGestor::waitAfterErase(int pauseSlices)
{
    if (!stepProgress(1, DeletingText))
        return false;
    for (int slice = 0; slice < pauseSlices; ++slice) {
        sleep(PauseSliceMs);
        if (!checkAbort())
            return false;
    }
    return stepProgress(0, SendingText);
}

bool CGestor::sendFlashGroup(CFlashGrup* flashGroup)
{
    if (flashGroup->getKind() == CFlashGrup::KindFiles) {
        FlashFileImages images;
        return readFlashFiles(flashGroup, images) && writeFlashFiles(flashGroup, images);
    }
    if (flashGroup->getKind() != CFlashGrup::KindTable)
        return true;
    std::string destination;
    if (!flashDestination(flashGroup, destination))
        return false;
    const int elements = std::max(0, flashGroup->getElementCount());
    const int elementBytes = std::max(0, flashGroup->getBytesPerElement());
    std::vector<unsigned char> image;
    image.reserve(static_cast<size_t>(elements) * elementBytes);
    for (int e = 0; e < elements; ++e) {
        const unsigned char* element = flashGroup->getElementData(e);
        if (element)
            image.insert(image.end(), element, element + elementBytes);
    }
    const int length = static_cast<int>(image.size());
    const int blocks = (length + BlockBytes - 1) / BlockBytes;
    const int base = hexToInt(flashGroup->getAddrBase());
    if (base + blocks - 1 > LastBlock) {
        lastError = "Flash table does not fit in the flash: " + flashGroup->getDescr();
        return false;
    }

    std::string baseText = flashGroup->getAddrBase();
    if (!protocol.buildEraseFlashAddress(destination, baseText) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    if (!waitAfterErase(TableErasePauseSlices))
        return false;
    for (int j = 0; j < blocks; ++j) {
        const int count = std::min(BlockBytes, length - BlockBytes * j);
        if (!sendFlashBlock(destination, base + j, &image[static_cast<size_t>(BlockBytes) * j], count))
            return false;
    }
    return true;
}

bool CGestor::readFlashFiles(CFlashGrup* flashGroup, FlashFileImages& images)
{
    // Every selected file is read before the first erase: one that cannot
    // be written stops the Send with the panel untouched, where finding it
    // after the files before it would leave the group half old and half new.
    images.clear();
    for (int i = 0; i < flashGroup->getFileCount(); ++i) {
        CFitxer* file = flashGroup->getFile(i);
        if (!file || !file->isSelected())
            continue;
        images.emplace_back(file, std::vector<unsigned char>());
        if (!readFlashFile(flashGroup, file, images.back().second))
            return false;
    }
    return true;
}

bool CGestor::readFlashFile(CFlashGrup* flashGroup, CFitxer* file, std::vector<unsigned char>& payload)
{
    payload.clear();
    // A file without a path only erases its page.
    const std::string& path = file->getFileName();
    if (path.empty())
        return true;
    // Read as it is on disk now: the installer may have replaced it under
    // the same name since it was chosen or last sent. What is read here is
    // what the rows show and what the panel gets.
    file->reread();
    if (file->isRom() && file->getFileSize() >= 0 && file->getFileSize() < CFitxer::RomHeaderSize) {
        lastError = "ROM image too short: " + path;
        return false;
    }
    if (file->isLargerThanSpace()) {
        lastError = file->largerThanSpaceText() + "\n" + NothingWrittenText;
        return false;
    }
    const unsigned char* contents = file->loadFile();
    const int loaded = file->getDataLength();
    if (!contents || loaded < 0) {
        lastError = "Can not read file " + path;
        if (file->isTooLarge())
            lastError += "\n" + tooLargeText(MaxWholeFileBytes);
        return false;
    }
    const int length = file->isRom() ? loaded - CFitxer::RomHeaderSize : loaded;
    const int blocks = (length + BlockBytes - 1) / BlockBytes;
    const int first = hexToInt(flashGroup->getAddrBase()) + file->getSector() * BlocksPerSector;
    if (blocks > 0 && first + blocks - 1 > LastBlock) {
        lastError = "File does not fit in the flash: " + path;
        return false;
    }
    // The Send writes from its own copy: nothing done to the record while
    // it waits on the panel changes what goes out.
    payload.assign(contents, contents + length);
    return true;
}

bool CGestor::writeFlashFiles(CFlashGrup* flashGroup, const FlashFileImages& images)
{
    for (const auto& [file, payload] : images) {
        if (!writeFlashFile(flashGroup, file, payload))
            return false;
    }
    return true;
}

bool CGestor::sendFlashFile(CFlashGrup* flashGroup, CFitxer* file)
{
    std::vector<unsigned char> payload;
    return readFlashFile(flashGroup, file, payload) && writeFlashFile(flashGroup, file, payload);
}

bool CGestor::writeFlashFile(CFlashGrup* flashGroup, CFitxer* file, const std::vector<unsigned char>& payload)
{
    std::string destination;
    if (!flashDestination(flashGroup, destination))
        return false;
    postponePoll();
    const int length = static_cast<int>(payload.size());
    const int blocks = (length + BlockBytes - 1) / BlockBytes;
    const int first = hexToInt(flashGroup->getAddrBase()) + file->getSector() * BlocksPerSector;

    if (!protocol.buildEraseFlashPage(destination, file->getIndex()) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    if (!waitAfterErase(FileErasePauseSlices))
        return false;
    if (blocks == 0)
        return checkAbort();
    // Bytes that would land in the panel's own first blocks are skipped.
    const int firstBlock = first < FirstWritableBlock ? FirstWritableBlock - first : 0;
    for (int j = firstBlock; j < blocks; ++j) {
        const int count = std::min(BlockBytes, length - BlockBytes * j);
        if (!sendFlashBlock(destination, first + j, &payload[static_cast<size_t>(BlockBytes) * j], count))
            return false;
    }
    return true;
}

bool CGestor::receiveFlashTable(CFlashGrup* flashGroup, bool verify)
{
    std::string destination;
    if (!flashDestination(flashGroup, destination))
        return false;
    postponePoll();
    const int elements = std::max(0, flashGroup->getElementCount());
    const int elementBytes = std::max(0, flashGroup->getBytesPerElement());
    const int length = elements * elementBytes;
    if (length == 0)
        return true;
    const int blocks = (length + BlockBytes - 1) / BlockBytes;
    const int base = hexToInt(flashGroup->getAddrBase());

    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(length));
    for (int retries = 0;; ++retries) {
        std::string baseText = flashGroup->getAddrBase();
        if (!protocol.buildReadFlash(destination, baseText, blocks) || !protocol.send()) {
            if (!checkAbort())
                return false;
            lastError = protocol.getLastError();
            return false;
        }
        const Collected end = collectFlashBlocks(base, 0, length, bytes, true);

        // Elements that arrived whole are kept even when the rest did not.
        const int whole = static_cast<int>(bytes.size()) / elementBytes;
        for (int e = 0; e < whole; ++e) {
            const unsigned char* element = &bytes[static_cast<size_t>(e) * elementBytes];
            if (verify) {
                if (!flashGroup->compareElementBytes(e, element)) {
                    lastError = differenceText(e);
                    return false;
                }
            } else {
                flashGroup->setElementBytes(e, element);
            }
        }
        if (end == Collected::Cancelled || !checkAbort())
            return false;
        if (bytes.empty()) {
            if (protocol.isTimedOut() && retries < TableReadRetries)
                continue;
            lastError = protocol.getLastError();
            return false;
        }
        if (static_cast<int>(bytes.size()) < length) {
            lastError = protocol.getLastError();
            return false;
        }
        return true;
    }
}
