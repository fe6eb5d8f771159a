/*
 * Keeps one JSON object in memory between open and synchronize. The lookups and changes work on
 * that copy, and a change reaches the disk only through synchronize. The path is fixed by open, so
 * a new folder setting counts from the next open.
 */
#include "game/platform/CloudStore.h"

#include "ember/platform/UserDefault.h"
#include "game/platform/JsonFile.h"
#include "game/save/SaveFiles.h"

namespace {

// A few slots of the largest save file, each byte written as up to five
// characters.
constexpr std::size_t kMaxStoreFileBytes = 8 * 5 * kMaxSaveFileBytes;

} // namespace

std::string CloudStore::filePath()
{
    std::string folder = ember::UserDefault::getInstance()->getStringForKey(kSettingCloudStoreFolder, "");
    if (folder.empty()) folder = getSaveFolder();
    return folder.empty() ? "" : folder + "/" + kCloudStoreFileName;
}

CloudStore CloudStore::open()
{
    std::string path = filePath();
    // With no check given, an object with values of other types is accepted too, so whoever calls
    // find must test the value's type.
    rapidjson::Document document = readJsonFile(path, kMaxStoreFileBytes, {});
    return CloudStore(std::move(path), std::move(document));
}

CloudStore::CloudStore(std::string path, rapidjson::Document document)
    : _path(std::move(path)), _document(std::move(document))
{}

const rapidjson::Value* CloudStore::find(const std::string& key) const
{
    const auto member = _document.FindMember(rapidjson::StringRef(key.data(), key.size()));
    return member == _document.MemberEnd() ? nullptr : &member->value;
}

void CloudStore::setNumbers(const std::string& key, const std::vector<std::int32_t>& numbers)
{
    auto& allocator = _document.GetAllocator();
    rapidjson::Value array(rapidjson::kArrayType);
    array.Reserve(static_cast<rapidjson::SizeType>(numbers.size()), allocator);
    for (const std::int32_t number : numbers) array.PushBack(number, allocator);
    // AddMember does not look for an existing key, so the old member has to go first; otherwise
    // the object would hold the key twice.
    _document.RemoveMember(rapidjson::StringRef(key.data(), key.size()));
    // The key is copied because the document outlives the caller's string.
    _document.AddMember(rapidjson::Value(key.c_str(), allocator), array, allocator);
}

bool CloudStore::synchronize() const
{
    return writeJsonFile(_path, _document);
}
