#pragma once
// Whether the batch CT-e import runs: the workspace's batch sets it after it creates the import form
// and clears it when it ends; the third generation's creation resets it. While it is set an import
// form runs without a screen (its failures raised to the caller, never shown) and the item's save
// checks marked so raise instead of asking.
namespace kavro::inbound {

inline bool vImportacaoMultiCTe = false;

} // namespace kavro::inbound
