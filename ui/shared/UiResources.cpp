/*
 * Registers the compiled-in resources once; the atomic exchange lets a single caller through.
 */
#include "ui/shared/UiResources.h"

#include <QtGlobal>

#include <atomic>

void LoadUiResources()
{
    static std::atomic<bool> loaded{false};
    if (!loaded.exchange(true))
        Q_INIT_RESOURCE(resources);
}
