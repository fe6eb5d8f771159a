/*
 * Serves typed settings from a SettingsStore while moving old values out of an XML file. A getter
 * looks in the XML first: text found there is converted, passed to the matching setter, flushed
 * and removed, and only without it does the store or the default answer. Setters drop the key from
 * the XML before they change the store. The single instance and the folder overrides, paths and
 * report flags are process-wide statics, so a config folder must be set before getInstance builds
 * the store.
 */
#include "ember/platform/UserDefault.h"

#include <ctype.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include <tinyxml2.h>

#include "ember/base/Base64.h"
#include "ember/platform/PlatformFiles.h"
#include "ember/platform/SettingsStore.h"
#include "ember/platform/SmallFile.h"

namespace ember {

namespace {

constexpr const char* kLegacyFileName = "UserDefault.xml";
// Far more than the settings an older version ever wrote there.
constexpr std::size_t kMaxLegacyFileBytes = 1024 * 1024;

UserDefault* s_instance = nullptr;
// Empty when no cache folder is known; lookups then find nothing.
std::string s_xmlFilePath;
bool s_isFilePathInitialized = false;
std::string s_configDirectoryOverride;
std::string s_cacheDirectoryOverride;
bool s_legacySaveFailureReported = false;
bool s_noConfigFolderReported = false;

// The legacy element found for a key, with the document that owns it.
struct LegacyLookup
{
    // Owns the memory that element points into, so the two must be kept and released together.
    std::unique_ptr<tinyxml2::XMLDocument> document;
    tinyxml2::XMLElement* element = nullptr;
};

// A legacy file that cannot be used is said at every lookup and left as it
// is: it may be mended while the game runs.
void reportUnusableLegacyFile(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
}

// Reads and parses the file afresh on each call, so nothing is cached between lookups. Both fields
// are set only on a match; otherwise the parsed document is freed on return.
LegacyLookup findXMLNodeForKey(const char* key)
{
    LegacyLookup lookup;
    UserDefault::initXMLFilePath();
    const std::string& path = s_xmlFilePath;
    if (key == nullptr || path.empty()) return lookup;

    const SmallFile file = readSmallFile(path, kMaxLegacyFileBytes);
    if (file.outcome == SmallFile::Outcome::kMissing) return lookup;
    if (!file.read())
    {
        // Left in place, unread: only a lookup that finds its key rewrites the file.
        reportUnusableLegacyFile(("can not read xml file " + path + ": " + file.problem()).c_str());
        return lookup;
    }
    const std::string& text = file.contents;
    if (text.empty())
    {
        reportUnusableLegacyFile("can not read xml file");
        return lookup;
    }

    // Entities are decoded and whitespace in text is kept, so a string setting with leading or
    // trailing blanks migrates unchanged.
    auto document = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    document->Parse(text.data(), text.size());
    tinyxml2::XMLElement* root = document->Error() ? nullptr : document->RootElement();
    if (root == nullptr)
    {
        reportUnusableLegacyFile("read root node error");
        return lookup;
    }

    // Taking out the last key leaves an empty root in the file; the next lookup of any non-null
    // key then gets here and deletes it.
    if (root->FirstChildElement() == nullptr)
    {
        // Every key has been migrated.
        std::remove(path.c_str());
        return lookup;
    }

    // Looks only at direct children of the root; the first with a matching name wins.
    for (tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement())
    {
        if (std::strcmp(element->Name(), key) == 0)
        {
            lookup.element = element;
            // Moving the pointer leaves the nodes where they are, so element stays valid.
            lookup.document = std::move(document);
            break;
        }
    }
    return lookup;
}

// Removes a migrated element and saves the file; releases the document.
void deleteXMLNode(LegacyLookup& lookup)
{
    if (lookup.element != nullptr)
    {
        // DeleteChild frees the element, so lookup.element dangles until the reset at the end.
        lookup.element->Parent()->DeleteChild(lookup.element);
        // With no FILE given, the printer collects the text in memory for writeFile.
        tinyxml2::XMLPrinter printer(nullptr, false);
        lookup.document->Print(&printer);
        std::string error;
        // The write is attempted each time; the flag only limits the message to once until
        // setCacheDirectory resets it.
        if (!SettingsStore::writeFile(s_xmlFilePath, printer.CStr(), &error) &&
            !s_legacySaveFailureReported)
        {
            s_legacySaveFailureReported = true;
            std::fprintf(stderr, "settings: cannot update %s: %s\n", s_xmlFilePath.c_str(), error.c_str());
        }
    }
    lookup = LegacyLookup();
}

// The legacy text of the key while the file still holds it. An element
// without a child node is removed on the way and gives no text.
std::optional<std::string> legacyText(const char* key, LegacyLookup& lookup)
{
    // Handed back through the parameter so that the caller can remove the element once it has used
    // the text.
    lookup = findXMLNodeForKey(key);
    if (lookup.element == nullptr) return std::nullopt;
    const tinyxml2::XMLNode* node = lookup.element->FirstChild();
    // An element such as <key/> counts as not set, so the getter goes on to the store and then the
    // default.
    if (node == nullptr)
    {
        deleteXMLNode(lookup);
        return std::nullopt;
    }
    const char* value = node->Value();
    return std::string(value != nullptr ? value : "");
}

// atoi's reading (leading blanks, optional sign, digits up to the first
// non-digit, 0 without digits) that saturates instead of overflowing.
int legacyInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The index moves past either sign, but only '-' makes the result negative.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Clamping after each digit to 2147483648 keeps the next multiplication well inside long
        // long. The limit is one above INT_MAX so that "-2147483648" still reads exactly.
        if (magnitude > static_cast<long long>(INT_MAX) + 1) magnitude = static_cast<long long>(INT_MAX) + 1;
    }
    const long long value = negative ? -magnitude : magnitude;
    // Only +2147483648 can be out of range here: "99999999999" gives INT_MAX, and with a minus
    // sign INT_MIN.
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// atof's reading.
double legacyDouble(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// Converting a double beyond the float range is undefined in C++, so such values become infinities
// explicitly: 1e39 gives INFINITY. NaN fails both comparisons and passes through the cast.
float narrowToFloat(double value)
{
    if (value > FLT_MAX) return INFINITY;
    if (value < -FLT_MAX) return -INFINITY;
    return static_cast<float>(value);
}

// A stored number read as another numeric type, saturating; strings and
// byte blocks give nothing.
template <typename T>
std::optional<T> storedNumber(const SettingsStore::Value* stored)
{
    if (stored == nullptr) return std::nullopt;
    return std::visit(
        [](const auto& value) -> std::optional<T> {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, Data>)
            {
                return std::nullopt;
            }
            else if constexpr (std::is_same_v<T, bool>)
            {
                // Anything but zero is true, so a stored 0.5 reads as true.
                return value != 0;
            }
            else if constexpr (std::is_same_v<T, int> && std::is_floating_point_v<V>)
            {
                // NaN would pass both range checks below, and casting it to int is undefined.
                if (std::isnan(value)) return 0;
                // As a float, INT_MAX rounds up to 2147483648, which no int can hold. The test
                // must be >=, or that very value would reach the cast.
                if (value >= static_cast<V>(INT_MAX)) return INT_MAX;
                if (value <= static_cast<V>(INT_MIN)) return INT_MIN;
                return static_cast<int>(value);
            }
            else if constexpr (std::is_same_v<T, float> && std::is_same_v<V, double>)
            {
                return narrowToFloat(value);
            }
            else
            {
                // What is left cannot overflow: bool gives 0 or 1, float widens to double, and a
                // large int may round as a float (16777217 becomes 16777216).
                return static_cast<T>(value);
            }
        },
        *stored);
}

// A write first drops the key from the legacy file, so that an old value can
// never override the new one.
void dropLegacyKey(const char* key)
{
    LegacyLookup lookup = findXMLNodeForKey(key);
    deleteXMLNode(lookup);
}

} // namespace

// The path is fixed here for the life of the instance, and the file is loaded before any getter
// can run.
UserDefault::UserDefault() : _store(std::make_unique<SettingsStore>(getSettingsFilePath()))
{
    _store->load();
}

// Defined here because destroying the unique_ptr needs the complete SettingsStore type, which the
// header only declares.
UserDefault::~UserDefault() = default;

UserDefault* UserDefault::getInstance()
{
    if (s_instance == nullptr)
    {
        initXMLFilePath();
        s_instance = new (std::nothrow) UserDefault();
    }
    return s_instance;
}

void UserDefault::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void UserDefault::initXMLFilePath()
{
    // The flag, not the path, marks the work as done, since an empty path is a valid result.
    if (s_isFilePathInitialized) return;
    const std::string directory =
        s_cacheDirectoryOverride.empty() ? platform::userCacheFolder() : s_cacheDirectoryOverride;
    s_xmlFilePath = directory.empty() ? std::string() : directory + "/" + kLegacyFileName;
    s_isFilePathInitialized = true;
}

void UserDefault::setConfigDirectory(const std::string& directory)
{
    s_configDirectoryOverride = directory;
}

void UserDefault::setCacheDirectory(const std::string& directory)
{
    s_cacheDirectoryOverride = directory;
    // Forces the next access to rebuild the path, and lets a failed save in the new folder be
    // reported again.
    s_isFilePathInitialized = false;
    s_legacySaveFailureReported = false;
}

std::string UserDefault::getSettingsFilePath()
{
    const std::string directory =
        s_configDirectoryOverride.empty() ? platform::userConfigFolder() : s_configDirectoryOverride;
    if (directory.empty())
    {
        if (!s_noConfigFolderReported)
        {
            s_noConfigFolderReported = true;
            std::fprintf(stderr, "settings: no per-user config folder (HOME is not set); settings will not be saved\n");
        }
        // An empty path makes the store keep its values in memory only.
        return {};
    }
    return directory + "/" + SettingsStore::kFileName;
}

const std::string& UserDefault::getXMLFilePath()
{
    initXMLFilePath();
    return s_xmlFilePath;
}

// --- reads ------------------------------------------------------------------

bool UserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    LegacyLookup lookup;
    // The setter removes the key from the file through a lookup of its own. This one holds a
    // separate, earlier parse, so its element is still valid when deleteXMLNode is called after
    // the flush.
    if (auto text = legacyText(key, lookup))
    {
        // Only the exact text "true" counts; "True" and "1" migrate as false.
        const bool value = *text == "true";
        setBoolForKey(key, value);
        flush();
        deleteXMLNode(lookup);
        return value;
    }
    // A null key gets no legacy text and must stop here, since find takes a std::string, which
    // cannot be built from null.
    if (key == nullptr) return defaultValue;
    return storedNumber<bool>(_store->find(key)).value_or(defaultValue);
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    LegacyLookup lookup;
    if (auto text = legacyText(key, lookup))
    {
        // Text without leading digits migrates as 0, not as defaultValue; "12abc" gives 12.
        const int value = legacyInteger(*text);
        setIntegerForKey(key, value);
        flush();
        deleteXMLNode(lookup);
        return value;
    }
    if (key == nullptr) return defaultValue;
    return storedNumber<int>(_store->find(key)).value_or(defaultValue);
}

float UserDefault::getFloatForKey(const char* key, float defaultValue)
{
    LegacyLookup lookup;
    if (auto text = legacyText(key, lookup))
    {
        // Parsed as a double first, then narrowed, so text beyond the float range becomes an
        // infinity.
        const float value = narrowToFloat(legacyDouble(*text));
        setFloatForKey(key, value);
        flush();
        deleteXMLNode(lookup);
        return value;
    }
    if (key == nullptr) return defaultValue;
    return storedNumber<float>(_store->find(key)).value_or(defaultValue);
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    LegacyLookup lookup;
    if (auto text = legacyText(key, lookup))
    {
        const double value = legacyDouble(*text);
        setDoubleForKey(key, value);
        flush();
        deleteXMLNode(lookup);
        return value;
    }
    if (key == nullptr) return defaultValue;
    return storedNumber<double>(_store->find(key)).value_or(defaultValue);
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    LegacyLookup lookup;
    if (auto text = legacyText(key, lookup))
    {
        setStringForKey(key, *text);
        flush();
        deleteXMLNode(lookup);
        // The text is a copy, so it outlives the document that deleteXMLNode has just released.
        return *text;
    }
    if (key == nullptr) return defaultValue;
    const auto* stored = _store->find(key);
    // Unlike the numeric getters, this converts nothing: a value stored as another type gives the
    // default.
    const auto* value = stored != nullptr ? std::get_if<std::string>(stored) : nullptr;
    return value != nullptr ? *value : defaultValue;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue)
{
    LegacyLookup lookup;
    if (auto text = legacyText(key, lookup))
    {
        unsigned char* decoded = nullptr;
        const unsigned int size = base64Decode(reinterpret_cast<const unsigned char*>(text->data()),
                                               static_cast<unsigned int>(text->size()), &decoded);
        if (decoded != nullptr)
        {
            Data value;
            value.fastSet(decoded, size);
            setDataForKey(key, value);
            flush();
            deleteXMLNode(lookup);
            return value;
        }
        // Not base64: the element stays in the file.
        lookup = LegacyLookup();
    }
    if (key == nullptr) return defaultValue;
    const auto* stored = _store->find(key);
    const auto* value = stored != nullptr ? std::get_if<Data>(stored) : nullptr;
    return value != nullptr ? *value : defaultValue;
}

// --- writes -----------------------------------------------------------------

void UserDefault::setBoolForKey(const char* key, bool value)
{
    if (key == nullptr) return;
    // Must come before the store changes: getters consult the legacy file first, so text left
    // there would replace this value at the next read.
    dropLegacyKey(key);
    _store->set(key, value);
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    if (key == nullptr) return;
    dropLegacyKey(key);
    // Names the variant's integer alternative outright.
    _store->set(key, static_cast<std::int32_t>(value));
}

void UserDefault::setFloatForKey(const char* key, float value)
{
    if (key == nullptr) return;
    dropLegacyKey(key);
    // Stays a float in the store, so reading 0.1f back as a double gives about 0.100000001, not
    // 0.1.
    _store->set(key, value);
}

void UserDefault::setDoubleForKey(const char* key, double value)
{
    if (key == nullptr) return;
    dropLegacyKey(key);
    _store->set(key, value);
}

void UserDefault::setStringForKey(const char* key, const std::string& value)
{
    if (key == nullptr) return;
    dropLegacyKey(key);
    _store->set(key, value);
}

void UserDefault::setDataForKey(const char* key, const Data& value)
{
    if (key == nullptr) return;
    dropLegacyKey(key);
    _store->set(key, value);
}

void UserDefault::flush()
{
    // Does nothing when no change is pending. The result is dropped because a failed write stays
    // pending for a later save.
    _store->save();
}

void UserDefault::deleteValueForKey(const char* key)
{
    if (key == nullptr) return;
    _store->remove(key);
    // Removal already writes when the key existed; this also retries a change left pending by an
    // earlier failed write.
    flush();
}

} // namespace ember
