// The context model of the texture pack: orders 5, 3, 2 and 1 in hashed pools, the
// order-0 model with its ranks, and the new-symbol model (order -1). The decoder here and
// the encoder of corvelle-pack drive the same model through the same calls, so the two
// cannot drift apart; only the choice of an interval differs between them.
//
// Every table, threshold and tie-break below is part of the pack format: a model that
// differs in any of them does not decode the shipped pack.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "texture_pack.h"

namespace pack {

constexpr uint32_t kNone = 0xFFFFFFFFu;  // end of a list, chain or free list
constexpr uint64_t kNoKey = ~uint64_t{0};  // the key of a released record: matches no history
constexpr int kMaxOrder = 5;
constexpr int kEscapeRank = 257;          // order-0 rank of the escape

struct SymbolEntry {
    uint32_t next;   // pool index of the next entry of the context's list, or kNone
    uint16_t freq;
    uint8_t symbol;
    // Order 5 only, a shortcut that is no part of the format: the record last found for the
    // context this symbol leads to (kNone: none yet). A hint, checked by its key before use.
    uint32_t successor;
};

struct ContextRecord {
    uint64_t key;       // h0 | h1 << 8 | ...: the context's preceding bytes, most recent first
    SymbolEntry inner;  // the first entry of the list lives in the record itself
    uint32_t next;      // hash chain (or free list) link
    int16_t total;      // sum of the list's frequencies
    uint8_t usage;
    uint8_t count;      // symbols in the list, modulo 256: a full context reads 0
};

struct OrderParams {
    int nRecords;
    int nEntries;
    int nHeads;
    int iUsageCap;
    int iRescale;        // total at which a context's frequencies are halved
    int iEscapeOrder;
    int nHashedLookups;  // orders a lookup that starts here tries in its chains
};

// The chain slot of a context of order 2, 3 or 5 for the history h0 | h1 << 8 | ...; each
// stays below its order's table size.
inline uint32_t chain_slot(int iOrder, uint64_t uHistory) {
    const uint32_t h0 = uHistory & 0xFF, h1 = (uHistory >> 8) & 0xFF, h2 = (uHistory >> 16) & 0xFF;
    if (iOrder == 2) return (((h0 * 16) ^ h0) * 8) ^ h1 ^ h0;
    if (iOrder == 3) return ((((h2 ^ h0) * 16) ^ h1) * 16) ^ h0;
    const uint32_t h3 = (uHistory >> 24) & 0xFF, h4 = (uHistory >> 32) & 0xFF;
    return ((((((h1 ^ h0) * 8) ^ h2 ^ h4) * 16) ^ h3 ^ h0) * 8) ^ h4 ^ h0;
}

// Indexed by order; order 4 does not exist. Order 0's row holds only its threshold.
extern const OrderParams kOrderParams[kMaxOrder + 1];

// Bytes of the pools and tables as the diagnostics count them (7 per entry, 22 per record,
// 4 per chain head), whatever the in-memory layout.
long model_memory_bytes();

struct FreeArena {
    void operator()(unsigned char* p) const { std::free(p); }
};

// The free lists start as the whole pool in pool order. They are kept as the records (or
// entries) released so far, a stack in front, followed by the never used rest of the pool
// (from nFresh on), which is the same list without touching the pool at start.
// The pools and tables point into the model's one arena (PackModel::pArena).
struct OrderTables {
    ContextRecord* aRecords;
    SymbolEntry* aEntries;
    uint32_t* aHeads;  // record index + 1; 0: empty chain
    uint32_t iFreeRecord;  // released records, most recent first
    uint32_t iFreeEntry;
    uint32_t nFreshRecords;
    uint32_t nFreshEntries;
    int iPhase;

    uint32_t head(uint32_t slot) const { return aHeads[slot] - 1; }  // kNone when empty
    void set_head(uint32_t slot, uint32_t r) { aHeads[slot] = r + 1; }
};

struct PendingUpdate {
    int iOrder;
    uint32_t iRecord;
    SymbolEntry* pEntry;  // the coded entry (found) or the list's last entry (escape)
    bool bFound;
};

// One decoding or encoding run. Not copyable: the pools are large.
struct PackModel {
    // All pools and tables in one block: only the chain heads need zeroing at start, and
    // the allocator can hand the same block back to the next run without the pages being
    // returned to the system and faulted in again.
    std::unique_ptr<unsigned char, FreeArena> pArena;
    OrderTables aOrders[kMaxOrder + 1];
    uint64_t uHistory;  // h0 in the low byte ... h4

    // Order-0 model: positions 0..257; rank 257 is the escape.
    uint16_t aCount[258];
    uint16_t aCum[258];
    uint16_t aRankOfByte[256];
    uint8_t aByteOfRank[258];
    // New-symbol model: byte s owns [aNew[s + 1], aNew[s]).
    uint16_t aNew[258];

    int32_t aStamp[256];
    uint8_t aExcluded[256];  // the bytes stamped for the current byte, in stamping order
    int nExcluded;
    bool bExclusion;
    int32_t iCount;          // bytes coded so far: the stamp of the current byte

    PendingUpdate aUpdates[4];
    int nUpdates;
    SymbolEntry* pFollow;  // the order-5 entry that coded the previous byte, or nullptr

    PackModelCounters counters;

    // Sets the start state, allocating the pools on the first call; false when memory
    // cannot be had. Called again on the same model, it keeps the pools and clears only the
    // chain heads the previous run set (see clear_used_heads), so a model decodes many
    // streams at the cost of what each one uses.
    bool start();

    // Finds or makes the context to code in, starting at an order (5 for a new byte, the
    // escape order after an escape). kNone: no context yields the byte (the current order
    // is then 0). On return iOrder holds the order of the yielded context.
    uint32_t lookup(int iStart, int& iOrder);
    // lookup() with its most common outcomes first: the order-5 context the previous byte's
    // entry remembers (no hashing, no chain), then the context at the front of its chain.
    uint32_t lookup_from(int iStart, int& iOrder) {
        if (iStart == kMaxOrder) {
            const uint32_t r = pFollow ? pFollow->successor : kNone;
            const OrderTables& t = aOrders[kMaxOrder];
            // Only records taken so far have a key; a released one has kNoKey.
            if (r < t.nFreshRecords && t.aRecords[r].key == (uHistory & ((uint64_t{1} << (8 * kMaxOrder)) - 1))) {
                iOrder = kMaxOrder;
                return r;
            }
        }
        if (iStart >= 2) {
            const OrderTables& t = aOrders[iStart];
            const uint32_t r = t.head(chain_slot(iStart, uHistory));
            if (r != kNone && t.aRecords[r].key == (uHistory & ((uint64_t{1} << (8 * iStart)) - 1))) {
                iOrder = iStart;
                if (iStart == kMaxOrder) remember_successor(r);
                return r;
            }
        }
        return lookup(iStart, iOrder);
    }

    ContextRecord& record(int iOrder, uint32_t i) { return aOrders[iOrder].aRecords[i]; }
    SymbolEntry* next_entry(int iOrder, const SymbolEntry* e) {
        return e->next == kNone ? nullptr : &aOrders[iOrder].aEntries[e->next];
    }
    bool stamped(uint8_t symbol) const { return aStamp[symbol] == iCount; }
    bool has_free_record(int iOrder) const {
        const OrderTables& t = aOrders[iOrder];
        return t.iFreeRecord != kNone || t.nFreshRecords < static_cast<uint32_t>(kOrderParams[iOrder].nRecords);
    }
    bool has_free_entry(int iOrder) const {
        const OrderTables& t = aOrders[iOrder];
        return t.iFreeEntry != kNone || t.nFreshEntries < static_cast<uint32_t>(kOrderParams[iOrder].nEntries);
    }

    // Sum of the unstamped frequencies of a list (the total under exclusion).
    uint32_t unstamped_total(int iOrder, ContextRecord& rec) {
        uint32_t sum = 0;
        for (SymbolEntry* e = &rec.inner; e; e = next_entry(iOrder, e))
            if (!stamped(e->symbol)) sum += e->freq;
        return sum;
    }
    // An escape from a context: stamp its bytes, note the update, set the exclusion flag.
    void escape_from(int iOrder, uint32_t iRecord) {
        SymbolEntry* e = &record(iOrder, iRecord).inner;
        for (;;) {
            if (aStamp[e->symbol] != iCount) {
                aStamp[e->symbol] = iCount;
                aExcluded[nExcluded++] = e->symbol;
            }
            SymbolEntry* next = next_entry(iOrder, e);
            if (!next) break;
            e = next;
        }
        aUpdates[nUpdates++] = {iOrder, iRecord, e, false};
        bExclusion = true;
    }
    // Notes the order-5 record just found or made in the entry that led to it.
    void remember_successor(uint32_t r) {
        if (pFollow) pFollow->successor = r;
    }
    void found_in(int iOrder, uint32_t iRecord, SymbolEntry* e) {
        aUpdates[nUpdates++] = {iOrder, iRecord, e, true};
    }

    // Order-0 intervals under the current exclusions: D(j) for j = 0..257.
    uint32_t order0_bound(int j) const;
    void prepare_order0();  // call once before order0_bound for the current byte
    int order0_find(uint32_t v) const;  // smallest rank r with D(r) <= v
    void order0_update(int r);

    // New-symbol model: remove a byte that appears for the first time.
    void remove_new_symbol(uint8_t s);
    int new_symbol_find(uint32_t v) const;  // the byte whose interval holds v

    // The stored first byte: no context takes part.
    void first_byte(uint8_t b);
    // After a byte was coded by a context, the order-0 model or the new-symbol model:
    // apply the update list, shift the history, move on to the next byte.
    void finish_byte(uint8_t b) {
        // A byte coded at order 5 is its first update; its entry leads to the next context.
        const bool bOrder5 = nUpdates > 0 && aUpdates[0].iOrder == kMaxOrder && aUpdates[0].bFound;
        pFollow = bOrder5 ? aUpdates[0].pEntry : nullptr;
        // Start loading the next byte's order-5 context while the updates run: the hinted
        // record when there is one, else its chain head. Only a prefetch: no effect on output.
        const uint64_t uNext = ((uHistory << 8) | b) & ((uint64_t{1} << (8 * kMaxOrder)) - 1);
        {
            const OrderTables& t5 = aOrders[kMaxOrder];
            const uint32_t r = pFollow ? pFollow->successor : kNone;
            if (r < t5.nFreshRecords)
                __builtin_prefetch(&t5.aRecords[r]);
            else
                __builtin_prefetch(&t5.aHeads[chain_slot(kMaxOrder, uNext)]);
        }
        for (int i = 0; i < nUpdates; ++i) {
            const PendingUpdate& u = aUpdates[i];
            if (u.bFound) {  // the common case inline: no rescale due
                ContextRecord& c = record(u.iOrder, u.iRecord);
                const OrderParams& p = kOrderParams[u.iOrder];
                if (c.total < p.iRescale) {
                    c.total = static_cast<int16_t>(c.total + 2);
                    u.pEntry->freq = static_cast<uint16_t>(u.pEntry->freq + 2);
                    if (c.usage < p.iUsageCap) c.usage = static_cast<uint8_t>(c.usage + 16);
                    continue;
                }
            }
            apply_update(u, b);
        }
        nUpdates = 0;
        nExcluded = 0;
        nExcludedRanks = 0;
        bExclusion = false;
        uHistory = uNext;
        ++iCount;
    }

    // Order-0 bookkeeping for the exclusion fast path (filled by prepare_order0).
    struct Excluded {
        int iRank;
        uint32_t uFreq;
    };
    Excluded aExcludedRanks[256];
    uint32_t aSuffix[257];  // aSuffix[i]: frequencies of aExcludedRanks[i..] (ranks ascending)
    int nExcludedRanks;

private:
    // The arena with its chain heads empty; false when memory cannot be had.
    bool allocate_pools();
    // Empties every chain head the run since the last start set: each chain in use begins
    // at a record taken in that run, in the slot its key hashes to. Where the run took
    // many records the whole table is cleared instead.
    void clear_used_heads();
    uint32_t hashed_lookup(int iOrder, bool& bFound);
    uint32_t take_record(int iOrder, uint32_t* pTail);
    uint32_t take_entry(int iOrder);
    void reclaim(int iOrder, uint32_t* pTail);
    void apply_update(const PendingUpdate& u, uint8_t b);
};

}  // namespace pack
