/*
 * Finds the mapped GL drivers by walking the process's loaded objects, and pins each one with
 * dlopen.
 */
#include "ember/platform/linux/KeepGLDriverLoaded.h"

#include <dlfcn.h>
#include <link.h>

#include <string_view>

namespace ember {

std::vector<std::string> loadedGLDrivers()
{
    std::vector<std::string> drivers;
    // The callback has to be a plain function pointer, so the lambda captures nothing and reaches
    // the vector through the last argument. Returning 0 lets the walk go on to the next object.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos && name.ends_with("_dri.so")) {
                static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            }
            return 0;
        },
        &drivers);
    return drivers;
}

void keepGLDriverLoaded()
{
    // Already mapped: the call only marks each never to be unloaded.
    for (const std::string& driver : loadedGLDrivers()) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace ember
