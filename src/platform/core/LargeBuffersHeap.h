#pragma once
// While a scope lives, glibc's heap keeps blocks of up to 32 MB instead of mapping each one afresh
// and giving it back: work that takes and frees buffers of several megabytes again and again (a PDF
// page's compression buffers, a trip of thousands of items as XML trees and texts) then reuses the
// heap's pages instead of paying their page faults each time. Scopes nest and may overlap across
// threads; the last to end restores glibc's initial thresholds and trims the heap. No-op elsewhere.
namespace kavro {

// The scope's two ends, for a scope that is not a block (an object's lifetime).
void enterLargeBuffersHeap();
void leaveLargeBuffersHeap();

class LargeBuffersScope {
public:
    LargeBuffersScope() { enterLargeBuffersHeap(); }
    ~LargeBuffersScope() { leaveLargeBuffersHeap(); }
    LargeBuffersScope(const LargeBuffersScope&) = delete;
    LargeBuffersScope& operator=(const LargeBuffersScope&) = delete;
};

} // namespace kavro
