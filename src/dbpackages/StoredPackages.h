#pragma once

namespace kavro::dbpackages {

// Registers every package procedure with the database layer, so that "BEGIN pkg.proc(...); END;"
// statements reach them. Runs once, at the library's load.
void registerStoredPackages();

} // namespace kavro::dbpackages
