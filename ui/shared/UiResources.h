#pragma once
// The pictures and the icon are compiled into the ui library; a static
// library's resources are registered by an explicit call. Idempotent.
void LoadUiResources();
