#pragma once
// While a KeepCacheUntilCommit lives, a save of its dataset inside a caller's transaction marks the
// cache with Query::commitUpdatesWithTransaction instead of clearing it for good: when the caller's
// transaction rolls back, the rows the save wrote are pending again. For a piece of work that runs
// saves of the same dataset inside one unit of its own and must leave the dataset as it found it
// when that unit fails.
namespace kavro::db {

class Query;

class KeepCacheUntilCommit {
public:
    explicit KeepCacheUntilCommit(const Query& dataset);
    ~KeepCacheUntilCommit();
    KeepCacheUntilCommit(const KeepCacheUntilCommit&) = delete;
    KeepCacheUntilCommit& operator=(const KeepCacheUntilCommit&) = delete;

private:
    const Query* dataset_;
};

bool keepsCacheUntilCommit(const Query& dataset);

} // namespace kavro::db
