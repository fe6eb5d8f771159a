// The engine's typed key-value settings store: one instance per process,
// values kept in a small text file in the per-user config folder
// ($EMBER_CONFIG_DIR, else $XDG_CONFIG_HOME/ostrevan, else
// ~/.config/ostrevan; see SettingsStore.h for the file format). Every write
// that changes a value rewrites the file atomically, so settings persist
// without flush; the game writes rarely.
//
// Older versions kept their settings in "UserDefault.xml" in the per-user
// cache folder. While that file exists, each key is moved from it into the
// store on its first read or write, and the emptied file is deleted.
//
// Keys are UTF-8, compared byte for byte. A null key reads as the default and
// is never written. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ember/base/Data.h"

namespace ember {

class SettingsStore;

class UserDefault
{
public:
    virtual bool getBoolForKey(const char* key, bool defaultValue);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    virtual float getFloatForKey(const char* key, float defaultValue);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    virtual Data getDataForKey(const char* key, const Data& defaultValue);

    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);

    // Writes anything not yet on disk (normally nothing: writes save at once).
    virtual void flush();
    // Removes the key from the store (not from the legacy file) and saves.
    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    int getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }

    // Created (and its file read) on first call; null only when allocation
    // fails.
    static UserDefault* getInstance();
    // Deletes the instance, saving pending changes; the next getInstance
    // reads the file again. Safe when none exists.
    static void destroyInstance();
    // Builds the legacy file's path once.
    static void initXMLFilePath();

    // Folder of the settings file for instances created from now on; empty
    // restores the default. For tests and tools.
    static void setConfigDirectory(const std::string& directory);
    // Folder searched for the legacy "UserDefault.xml"; empty restores the
    // default. The path is built anew at the next access. For tests.
    static void setCacheDirectory(const std::string& directory);

    // The settings file of the current configuration (empty: memory only).
    static std::string getSettingsFilePath();
    // The legacy file's path (empty when there is no cache folder).
    static const std::string& getXMLFilePath();

protected:
    UserDefault();

private:
    std::unique_ptr<SettingsStore> _store;
};

} // namespace ember
