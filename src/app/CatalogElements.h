#pragma once
// The `lakes` and `fishes` elements of the settings file: the catalogs the program starts from.
#include <tinyxml2.h>

#include "log/model/Catalogs.h"

namespace norvalo {

// Read the element under the settings root into the catalog, then sort the catalog by key and
// clear its changed mark. A missing element, or one without a usable name, raises
// CAppSettingsException with the Finnish message: the program does not start without them.
void LoadLakes(const tinyxml2::XMLElement* root, CLakeCollection& lakes);
void LoadFishes(const tinyxml2::XMLElement* root, CFishCollection& fishes);

// Append the comments and the element to the settings root, entries in catalog order.
void SaveLakes(tinyxml2::XMLElement* root, const CLakeCollection& lakes);
void SaveFishes(tinyxml2::XMLElement* root, const CFishCollection& fishes);

}  // namespace norvalo
