// Moving programming between the installation and the panel: Receive, Send
// and Verify of a tree item, the keypad bar's group transfers, the walk over
// a group tree, single codes (echo check, repeats, one or two writes, address
// resolution) and block groups (one read, 8-byte writes).

#include "controller/CGestor.h"

#include "controller/CMemoryReplies.h"
#include "controller/COperationFrame.h"
#include "controller/ControllerTexts.h"
#include "link/ProtocolCodes.h"
#include "model/CCodi.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CModel.h"
#include "model/Helpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A code is requested at most this many times.
constexpr int CodeRequests = 4;
// Replies with a wrong echo accepted per request before it is given up.
constexpr int EchoMismatches = 3;
constexpr int EchoMismatchPauseMs = 500;
// Timed-out requests of a block group asked again.
constexpr int BlockRetries = 3;
// The count byte of a memory read.
constexpr int LargestBlock = 255;
constexpr int WriteChunk = 8;
constexpr int CsdChunkPauseMs = 150;
// Parameter bytes before the data in a memory reply: count, address, offset.
constexpr int ReplyHeader = 3;
constexpr int MaxCodeBytes = 16;

std::string differenceText(const CCodi* code)
{
    return "Diferences verifying code " + code->getName() + "\n" + "Verifying process stops here.";
}

std::string unconvertibleText(const CCodi* code)
{
    return "Value of code " + code->getName() + " can not be sent to the panel";
}

// Whether the code's value can be written as it was given: it has panel
// bytes, and they read back as the same value.
bool maySend(CCodi* code, const std::string& given, std::string& error)
{
    // The check says what the type takes; the conversion only that it failed.
    if (!code->checkValue(given, error))
        return false;
    code->updateSize();
    if (!code->valueToBytes()) {
        error = unconvertibleText(code);
        return false;
    }
    return true;
}

std::string padLeft(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

// High and low byte of a four-digit address or keypad text.
void addressBytes(const std::string& text, unsigned char& high, unsigned char& low)
{
    const std::string padded = padLeft(text, 4);
    high = static_cast<unsigned char>(hexToInt(padded.substr(0, 2)));
    low = static_cast<unsigned char>(hexToInt(padded.substr(2, 2)));
}

bool isRam(const CCodi* code)
{
    return code->getMemory() == 1;
}

// A read takes a reply of either memory, or a flash reply, as its answer:
// panels differ in the kind byte they give it. Of a late reply of the other
// memory and its own answer, both echoing its address, the kind it asked is
// taken.
unsigned char memoryReply(bool ram)
{
    return ram ? CommandCode::DataRam : CommandCode::DataEeprom;
}
unsigned char otherMemoryReply(bool ram)
{
    return ram ? CommandCode::DataEeprom : CommandCode::DataRam;
}

// The image layout of a block group: code k at k x stride.
struct BlockLayout {
    int stride = 0;
    int length = 0;
};

BlockLayout blockLayout(CGrup* group)
{
    BlockLayout layout;
    CCodi* first = group->getCode(0);
    layout.stride = group->getDistancia() != 0 ? group->getDistancia() : first->updateSize();
    for (int k = 0; k < group->getCodeCount(); ++k) {
        CCodi* code = group->getCode(k);
        const int end = k * layout.stride + code->updateSize();
        layout.length = std::max(layout.length, end);
    }
    return layout;
}

} // namespace

std::string CGestor::blockWriteDestination(CGrup* group)
{
    return group->hasBusDir() ? group->getBusDir() : targetComponent()->getBusDir();
}

std::string CGestor::codeDestination()
{
    if (currentGroup && currentGroup->hasBusDir())
        return currentGroup->getBusDir();
    return targetComponent()->getBusDir();
}

// ---- tree items ----

bool CGestor::mayStart(int steps, const char* nothingText)
{
    if (steps < 1) {
        lastError = nothingText;
        return false;
    }
    return !refuseWhileBusy();
}

bool CGestor::mayAddressItem(TreeItemId item)
{
    CModel* component = treeIndex.getComponent(item);
    return mayAddress(component ? component : &installation.getMainComponent());
}

void CGestor::beginItemTransfer(COperationFrame& frame, TreeItemId item, const std::string& title, int steps)
{
    frame.openDialog(title, title, steps);
    frame.lendToProtocol();
    currentComponent = treeIndex.getComponent(item);
    // Nothing left over from before may pass for a reply to this transfer.
    protocol.clearQueue();
}

bool CGestor::receive(TreeItemId item)
{
    const TreeItemKind kind = treeIndex.getKind(item);
    lastError.clear();
    const int steps = countSteps(item, true);
    if (!mayStart(steps, ControllerText::NothingToReceive))
        return false;
    if (busy) {
        lastError = ControllerText::Busy;
        return false;
    }
    if (!mayAddressItem(item))
        return false;
    // The redraw at the end replaces what the page shows.
    if (panelEdit)
        panelEdit->readAll();
    COperationFrame frame(*this);
    frame.postponePoll();
    beginItemTransfer(frame, item, "Receiving...", steps);

    bool result = false;
    switch (kind) {
    case ItemGroup:
    case ItemFlashGroup:
        result = receiveProgramming(item, false);
        break;
    case ItemComponent:
        result = receiveGroupTree(&targetComponent()->getRootGroup(), false);
        break;
    case ItemState:
    case ItemStatePage:
        result = receiveStateItem(item);
        break;
    case ItemEvents:
        result = receiveEventsItem(item, frame);
        break;
    default:
        lastError = ControllerText::NoValidOption;
        break;
    }
    if (panelEdit)
        panelEdit->showAll();
    return result;
}

bool CGestor::verify(TreeItemId item)
{
    lastError.clear();
    const int steps = countSteps(item, true);
    if (!mayStart(steps, ControllerText::NothingToReceive))
        return false;
    if (!mayAddressItem(item))
        return false;
    if (panelEdit)
        panelEdit->readAll();
    COperationFrame frame(*this);
    beginItemTransfer(frame, item, "Verifying...", steps);
    const bool result = receiveProgramming(item, true);
    if (panelEdit)
        panelEdit->showAll();
    return result;
}

bool CGestor::receiveProgramming(TreeItemId item, bool verify)
{
    switch (treeIndex.getKind(item)) {
    case ItemGroup:
        return receiveGroupTree(treeIndex.getGroup(item), verify);
    case ItemFlashGroup:
        return receiveFlashTable(treeIndex.getFlashGroup(item), verify);
    default:
        lastError = ControllerText::NoValidOption;
        return false;
    }
}

bool CGestor::send(TreeItemId item)
{
    const TreeItemKind kind = treeIndex.getKind(item);
    if (panelEdit)
        panelEdit->readAll();
    // The selected files as they are on disk at this Send, read before the
    // steps are counted from them and before anything is erased; the rows
    // then show what was read (an image's header, or none for a file that
    // cannot be sent).
    CFlashGrup* files = kind == ItemFlashGroup ? treeIndex.getFlashGroup(item) : nullptr;
    if (files && files->getKind() != CFlashGrup::KindFiles)
        files = nullptr;
    if (!mayAddressItem(item))
        return false;
    FlashFileImages images;
    if (files) {
        // Reading replaces what the records hold: not while another
        // operation runs.
        if (refuseWhileBusy())
            return false;
        const bool read = readFlashFiles(files, images);
        if (panelEdit)
            panelEdit->showAll();
        if (!read)
            return false;
    }
    const int steps = countSteps(item, false);
    if (steps < 1) {
        lastError = ControllerText::NothingToSend;
        return false;
    }
    if (!files && refuseWhileBusy())
        return false;
    if (kind != ItemGroup && kind != ItemFlashGroup) {
        lastError = ControllerText::NoValidOption;
        return false;
    }
    COperationFrame frame(*this);
    frame.postponePoll();
    beginItemTransfer(frame, item, "Sending...", steps);
    if (kind == ItemGroup) {
        CGrup* group = treeIndex.getGroup(item);
        return checkSendable(group) && sendGroupTree(group);
    }
    if (files)
        return writeFlashFiles(files, images);
    return sendFlashGroup(treeIndex.getFlashGroup(item));
}

// ---- the keypad bar ----

bool CGestor::mayAddressGroup(CGrup* group)
{
    const std::string& name = group->getDescr();
    return mayAddressOwnBusDir(group->getBusDir(), name.empty() ? std::string("Group") : "Group " + name);
}

bool CGestor::mayAddressGroupOrMain(CGrup* group)
{
    // The bar's field left empty stands for the main panel's own address.
    if (group && group->hasBusDir())
        return mayAddressGroup(group);
    return mayAddress(&installation.getMainComponent());
}

bool CGestor::receiveGroup(CGrup* group)
{
    lastError.clear();
    // A flagged group counts no code at all.
    const int steps = countGroupCodes(group, true);
    if (!mayStart(steps, ControllerText::NothingToReceive))
        return false;
    if (!mayAddressGroupOrMain(group))
        return false;
    // The redraw at the end replaces what the page shows.
    if (panelEdit)
        panelEdit->readAll();
    COperationFrame frame(*this);
    frame.openDialog("Receiving...", "Receiving...", steps);
    frame.lendToProtocol();
    currentComponent = &installation.getMainComponent();
    const bool result = receiveGroupTree(group, false);
    if (panelEdit)
        panelEdit->showAll();
    return result;
}

bool CGestor::sendGroup(CGrup* group)
{
    if (panelEdit)
        panelEdit->readAll();
    // A flagged group counts no code at all.
    const int steps = countGroupCodes(group, false);
    if (!mayStart(steps, ControllerText::NothingToSend))
        return false;
    if (!mayAddressGroupOrMain(group))
        return false;
    COperationFrame frame(*this);
    frame.postponePoll();
    frame.openDialog("Sending...", "Sending...", steps);
    frame.lendToProtocol();
    currentComponent = &installation.getMainComponent();
    if (!checkSendable(group) || !sendGroupTree(group))
        return false;
    // The line may go right after the panel acknowledged the last write: the
    // value is in the panel, but the connection is lost, and that is told as
    // every loss is (the bar shows the error), not only in the title.
    if (!protocol.isStarted()) {
        lastError = protocol.getLastError();
        return false;
    }
    return true;
}

// ---- group trees ----

bool CGestor::receiveGroupTree(CGrup* group, bool verify)
{
    if (!group || group->isNoRecv())
        return true;
    if (!mayAddressGroup(group))
        return false;
    currentGroup = group;
    bool result = true;
    if (group->isSeguits()) {
        result = receiveGroupBlock(group, verify);
    } else {
        for (int i = 0; i < group->getCodeCount() && result; ++i)
            result = receiveCode(group->getCode(i), verify);
        for (int i = 0; i < group->getSubgroupCount() && result; ++i)
            result = receiveGroupTree(group->getSubgroup(i), verify);
    }
    currentGroup = nullptr;
    return result;
}

bool CGestor::sendGroupTree(CGrup* group)
{
    if (!group || group->isNoSend())
        return true;
    if (!mayAddressGroup(group))
        return false;
    currentGroup = group;
    bool result = true;
    if (group->isSeguits()) {
        result = sendGroupBlock(group);
    } else {
        for (int i = 0; i < group->getCodeCount() && result; ++i)
            result = sendCode(group->getCode(i));
        for (int i = 0; i < group->getSubgroupCount() && result; ++i)
            result = sendGroupTree(group->getSubgroup(i));
    }
    currentGroup = nullptr;
    return result;
}

bool CGestor::checkSendable(CGrup* group)
{
    if (!group || group->isNoSend())
        return true;
    if (!mayAddressGroup(group))
        return false;
    // A group half written leaves the panel with a programming nobody
    // chose: nothing goes out until every value of the selection is known
    // to be writable.
    currentGroup = group;
    bool result = true;
    if (group->isSeguits()) {
        // The panel's lookup may give the first code its type, and so the
        // block its size.
        if (group->getCodeCount() > 0)
            result = placeBlock(group, blockWriteDestination(group));
        for (int k = 0; k < group->getCodeCount() && result; ++k)
            result = maySend(group->getCode(k), group->getCode(k)->getValue(), lastError);
    } else {
        for (int i = 0; i < group->getCodeCount() && result; ++i) {
            CCodi* code = group->getCode(i);
            // Resolving the address normalises the value for the type the
            // panel reports: what is checked is the value as it was given.
            const std::string given = code->getValue();
            if (code->getAddress().empty())
                result = requireConnection() && resolveCodeAddress(codeDestination(), code);
            result = result && maySend(code, given, lastError);
        }
    }
    currentGroup = nullptr;
    for (int i = 0; i < group->getSubgroupCount() && result; ++i)
        result = checkSendable(group->getSubgroup(i));
    return result;
}

// ---- block groups ----

bool CGestor::receiveGroupBlock(CGrup* group, bool verify)
{
    if (!requireConnection())
        return false;
    if (group->getCodeCount() == 0)
        return true;
    // Block reads always go to the component, even when the group has a bus
    // address of its own.
    const std::string destination = targetComponent()->getBusDir();
    if (!placeBlock(group, destination))
        return false;
    CCodi* first = group->getCode(0);
    const BlockLayout layout = blockLayout(group);
    if (verify) {
        for (int k = 0; k < group->getCodeCount(); ++k) {
            if (!group->getCode(k)->valueToBytes()) {
                lastError = unconvertibleText(group->getCode(k));
                return false;
            }
        }
    }

    std::vector<unsigned char> image;
    int held = 0;
    Collected end = Collected::Whole;
    for (int retries = 0;; ++retries) {
        std::string address = first->getAddress();
        if (!protocol.buildRead(destination, address, isRam(first), layout.length) || !protocol.send()) {
            if (!checkAbort())
                return false;
            lastError = protocol.getLastError();
            return false;
        }
        end = collectMemoryReplies(hexToInt(first->getAddress()), 0, layout.length, image, memoryReply(isRam(first)),
                                   otherMemoryReply(isRam(first)), CommandCode::FlashData);
        held = static_cast<int>(image.size());
        if (end == Collected::Disagreed) {
            if (!checkAbort())
                return false;
            if (retries >= BlockRetries) {
                lastError = ControllerText::RepliesDisagree;
                return false;
            }
            continue;
        }
        if (held > 0 || end == Collected::Cancelled)
            break;
        if (!checkAbort())
            return false;
        if (!protocol.isTimedOut() || retries >= BlockRetries) {
            lastError = protocol.getLastError();
            return false;
        }
    }

    // The memory between the codes is written back as it came.
    if (!verify)
        group->setBlockImage(image.data(), held);
    // Only codes whose bytes all arrived are stored or compared.
    for (int k = 0; k < group->getCodeCount(); ++k) {
        CCodi* code = group->getCode(k);
        const int offset = k * layout.stride;
        if (offset + code->getSize() > held)
            break;
        if (verify) {
            if (!code->compareBytes(&image[offset])) {
                lastError = differenceText(code);
                return false;
            }
        } else {
            code->setValueFromBytes(&image[offset]);
        }
    }
    if (end == Collected::Cancelled)
        return false;
    if (held < layout.length) {
        lastError = protocol.getLastError();
        return false;
    }
    return stepProgress(group->getCodeCount(), std::string());
}

bool CGestor::sendGroupBlock(CGrup* group)
{
    if (!requireConnection())
        return false;
    if (group->getCodeCount() == 0)
        return true;
    const std::string destination = blockWriteDestination(group);
    if (!placeBlock(group, destination))
        return false;
    CCodi* first = group->getCode(0);
    const BlockLayout layout = blockLayout(group);
    // The bytes between codes are not any code's: they go back as the last
    // receive found them, as zeros when the group was never received.
    std::vector<unsigned char> image(static_cast<size_t>(layout.length), 0);
    const std::vector<unsigned char>& received = group->getBlockImage();
    std::copy_n(received.begin(), std::min(received.size(), image.size()), image.begin());
    for (int k = 0; k < group->getCodeCount(); ++k) {
        CCodi* code = group->getCode(k);
        if (!maySend(code, code->getValue(), lastError))
            return false;
        const unsigned char* bytes = code->valueToBytes();
        std::memcpy(&image[static_cast<size_t>(k) * layout.stride], bytes, static_cast<size_t>(code->getSize()));
    }
    const bool csd = link.getType() == ConnectionType::CSD;
    const int chunks = (layout.length + WriteChunk - 1) / WriteChunk;
    for (int h = 0; h < chunks; ++h) {
        const int count = std::min(WriteChunk, layout.length - WriteChunk * h);
        std::string address = first->getAddress();
        if (!protocol.buildWrite(destination, address, isRam(first), &image[static_cast<size_t>(WriteChunk) * h],
                                 count, WriteChunk * h)) {
            lastError = protocol.getLastError();
            return false;
        }
        const bool last = h == chunks - 1;
        // A data call carries a block as one message: only its last frame
        // asks for the panel's attention.
        if (csd && !last)
            protocol.clearSourceFlag();
        if (!protocol.send()) {
            lastError = protocol.getLastError();
            return false;
        }
        if (csd && !last)
            sleep(CsdChunkPauseMs);
    }
    return stepProgress(group->getCodeCount(), std::string());
}

// ---- single codes ----

bool CGestor::receiveCode(CCodi* code, bool verify)
{
    if (!requireConnection())
        return false;
    postponePoll();
    const std::string destination = codeDestination();
    if (code->getAddress().empty() && !resolveCodeAddress(destination, code))
        return false;
    const int size = std::min(code->updateSize(), MaxCodeBytes);
    if (verify && !code->valueToBytes()) {
        lastError = unconvertibleText(code);
        return false;
    }
    unsigned char high = 0;
    unsigned char low = 0;
    addressBytes(code->getAddress(), high, low);
    const int echo = high * 256 + low;

    int requests = 0;
    for (;;) {
        std::string address = code->getAddress();
        if (!protocol.buildReadOffset(destination, address, isRam(code), size, code->getOffset()) ||
            !protocol.send()) {
            if (!checkAbort())
                return false;
            lastError = protocol.getLastError();
            return false;
        }
        // A code longer than one frame is put together as the station
        // numbers its replies, like a block.
        CMemoryReplies replies(code->getOffset(), size, repliesNumberedBy(protocol.getDestination()));
        int mismatches = 0;
        bool endedByMismatches = false;
        bool disagreed = false;
        for (;;) {
            const ReadState state = settleRead(replies, echo, memoryReply(isRam(code)), otherMemoryReply(isRam(code)),
                                               CommandCode::FlashData);
            disagreed = state == ReadState::Distrusted;
            if (state != ReadState::Open)
                break;
            if (!protocol.waitReply(memoryReply(isRam(code)), otherMemoryReply(isRam(code)), CommandCode::FlashData))
                break;
            int count = 0;
            const unsigned char* data = protocol.getReplyData(count);
            if (count <= ReplyHeader) {
                lastError = ControllerText::IncorrectValue;
                return false;
            }
            if (echoesAddress(data, count, echo)) {
                if (replies.take(data, count) == CMemoryReplies::Disagrees) {
                    distrustRead();
                    disagreed = true;
                    break;
                }
                continue;
            }
            if (++mismatches <= EchoMismatches) {
                sleep(EchoMismatchPauseMs);
                continue;
            }
            protocol.clearQueue();
            ++requests;
            log.writeLine(ControllerText::AddressMismatch);
            lastError = ControllerText::IncorrectValue;
            endedByMismatches = true;
            break;
        }
        if (!disagreed && !endedByMismatches && replies.complete()) {
            const std::vector<unsigned char> value = replies.bytes();
            if (verify) {
                if (!code->compareBytes(value.data())) {
                    lastError = differenceText(code);
                    return false;
                }
            } else {
                code->setValueFromBytes(value.data());
            }
            return stepProgress(1, std::string());
        }
        // Part of a value is no value: the code keeps what it held and the
        // request is made again or the read fails.
        if (!disagreed && !endedByMismatches && waitCancelled()) {
            lastError = ControllerText::Aborted;
            return false;
        }
        if (!checkAbort())
            return false;
        if (disagreed) {
            // Asked again, the panel's own answer comes on a line cleared
            // of the copies; one that keeps disagreeing is not read.
            if (++requests < CodeRequests)
                continue;
            lastError = ControllerText::RepliesDisagree;
            return false;
        }
        if (endedByMismatches) {
            if (requests < CodeRequests)
                continue;
            return false;
        }
        if (protocol.isTimedOut() && requests < CodeRequests - 1) {
            ++requests;
            log.writeLine("retry no data");
            continue;
        }
        lastError = protocol.getLastError();
        return false;
    }
}

bool CGestor::sendCode(CCodi* code)
{
    if (!requireConnection())
        return false;
    const std::string destination = codeDestination();
    // Resolving the address normalises the value for the type the panel
    // reports: what is checked is the value as it was given.
    const std::string given = code->getValue();
    if (code->getAddress().empty() && !resolveCodeAddress(destination, code))
        return false;
    const int size = std::min(code->updateSize(), MaxCodeBytes);
    if (!maySend(code, given, lastError))
        return false;
    unsigned char bytes[MaxCodeBytes];
    std::memcpy(bytes, code->valueToBytes(), sizeof bytes);
    const int writes = size > WriteChunk ? 2 : 1;
    for (int i = 0; i < writes; ++i) {
        const int count = (writes == 2 && i == 0) ? WriteChunk : size - WriteChunk * i;
        std::string address = code->getAddress();
        if (!protocol.buildWrite(destination, address, isRam(code), bytes + WriteChunk * i, count,
                                 WriteChunk * i + code->getOffset()) ||
            !protocol.send()) {
            lastError = protocol.getLastError();
            return false;
        }
    }
    return stepProgress(1, std::string());
}

bool CGestor::placeBlock(CGrup* group, const std::string& destination)
{
    CCodi* first = group->getCode(0);
    const CCodi::Placement before = first->placement();
    if (!first->getAddress().empty() || lookUpBlockPlace(group, destination)) {
        // The place the panel gives may give the first code another type, and
        // so the block another size: one refused for it is left as it was.
        if (blockLayout(group).length <= LargestBlock)
            return true;
        lastError = "Block group too large: " + group->getDescr();
        first->restorePlacement(before);
    }
    return false;
}

bool CGestor::lookUpBlockPlace(CGrup* group, const std::string& destination)
{
    CCodi* first = group->getCode(0);
    if (first->getKpAddress().empty()) {
        lastError = CModel::blockWithoutPlaceText(*group) + "its first code has neither an address nor a keypad address";
        return false;
    }
    unsigned char descriptor[2];
    if (!requireConnection() || !askCodePlace(destination, first, descriptor))
        return false;
    const CCodi::Placement before = first->placement();
    if (!takeCodePlace(first, descriptor)) {
        lastError = CModel::blockWithoutPlaceText(*group) + lastError;
        return false;
    }
    // The codes after the first follow it stride by stride: the whole
    // block must lie where the frames reach.
    std::string place;
    const int k = CModel::blockCodeBeyondFrames(*group, place);
    if (k >= 0) {
        lastError = CModel::blockWithoutPlaceText(*group) + "the panel places code " + group->getCode(k)->getName() +
                    " at " + place + CModel::BeyondFramesText;
        first->restorePlacement(before);
        return false;
    }
    return true;
}

bool CGestor::resolveCodeAddress(const std::string& destination, CCodi* code)
{
    unsigned char descriptor[2];
    return askCodePlace(destination, code, descriptor) && takeCodePlace(code, descriptor);
}

bool CGestor::askCodePlace(const std::string& destination, CCodi* code, unsigned char* descriptor)
{
    postponePoll();
    unsigned char first = 0;
    unsigned char second = 0;
    addressBytes(code->getKpAddress(), first, second);
    if (first == 0x0F) {
        // Keypad addresses 0Fxx name RAM cells directly: nothing to ask.
        descriptor[0] = 0x40;
        descriptor[1] = second;
    } else {
        std::string keypad = code->getKpAddress();
        // Only an address reply answers: a memory reply left from an earlier
        // read would give the code that read's address as its place.
        if (!protocol.buildResolveAddress(destination, keypad, code->isUserCode()) || !protocol.send() ||
            !protocol.waitReply(CommandCode::AddressReply)) {
            lastError = protocol.getLastError();
            return false;
        }
        int count = 0;
        const unsigned char* data = protocol.getReplyData(count);
        if (count <= 1) {
            lastError = ControllerText::IncorrectValue;
            return false;
        }
        descriptor[0] = data[0];
        descriptor[1] = data[1];
    }
    return true;
}

bool CGestor::takeCodePlace(CCodi* code, const unsigned char* descriptor)
{
    // A place refused leaves the code as it was: no address, and the memory
    // kind and type its value was given in.
    const CCodi::Placement before = code->placement();
    if (!code->setFromDescriptor(descriptor[0], descriptor[1])) {
        code->restorePlacement(before);
        lastError = "Not valid address";
        return false;
    }
    // The model gives the code's offset, the panel its address: together
    // they may lie where a frame's address would wrap round to another
    // code's bytes. Such a place is not kept, so no later transfer uses it.
    const std::string beyond = CModel::placeBeyondFrames(*code, code->getAddress());
    if (!beyond.empty()) {
        lastError = "The panel places code " + code->getName() + " at " + beyond + CModel::BeyondFramesText;
        code->restorePlacement(before);
        return false;
    }
    log.writeLine("Adre\xE7" "a del codi " + code->getKpAddress() + ": " + code->getAddress());
    return true;
}
