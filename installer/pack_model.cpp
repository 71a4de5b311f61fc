// The pack's context model, shared by the decoder and the encoder.
#include "pack_model.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pack {

const OrderParams kOrderParams[kMaxOrder + 1] = {
    //  records  entries   heads  cap  rescale  escape  lookups
    {0, 0, 0, 0, 1535, -1, 0},                    // order 0: rescale on cum[0]
    {208, 16383, 256, 100, 2047, 0, 0},           // order 1: indexed by h0
    {2560, 12544, 32768, 100, 2047, 1, 1},
    {53247, 40954, 65536, 100, 2047, 2, 2},
    {0, 0, 0, 0, 0, 0, 0},                        // no order 4
    {143356, 106493, 262144, 150, 4095, 3, 3},
};

namespace {

constexpr int kModelOrders[] = {1, 2, 3, 5};

constexpr uint64_t key_mask(int order) { return (uint64_t{1} << (8 * order)) - 1; }

uint32_t byte_at(uint64_t history, int k) { return static_cast<uint32_t>(history >> (8 * k)) & 0xFF; }

}  // namespace


long model_memory_bytes() {
    long bytes = 0;
    for (int o : kModelOrders) {
        const OrderParams& p = kOrderParams[o];
        bytes += 7L * p.nEntries + 22L * p.nRecords + 4L * p.nHeads;
    }
    return bytes;
}

bool PackModel::allocate_pools() {
    // Arena layout: every order's chain heads first (the only part to zero), then the
    // record and entry pools, which are initialised as they are taken.
    constexpr std::size_t kAlign = 64;
    auto rounded = [](std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; };
    std::size_t nHeadBytes = 0, nBytes = 0;
    for (int o : kModelOrders) nHeadBytes += rounded(sizeof(uint32_t) * kOrderParams[o].nHeads);
    nBytes = nHeadBytes;
    for (int o : kModelOrders) {
        const OrderParams& p = kOrderParams[o];
        nBytes += rounded(sizeof(ContextRecord) * p.nRecords) + rounded(sizeof(SymbolEntry) * p.nEntries);
    }
    // malloc, not calloc: a reused block would be cleared in full, pools included.
    pArena.reset(static_cast<unsigned char*>(std::malloc(nBytes + kAlign)));
    if (!pArena) return false;
    unsigned char* base = pArena.get();
    base += (kAlign - reinterpret_cast<std::uintptr_t>(base) % kAlign) % kAlign;
    std::memset(base, 0, nHeadBytes);
    std::size_t at = 0, atPools = nHeadBytes;
    for (int o : kModelOrders) {
        const OrderParams& p = kOrderParams[o];
        OrderTables& t = aOrders[o];
        t.aHeads = reinterpret_cast<uint32_t*>(base + at);
        at += rounded(sizeof(uint32_t) * p.nHeads);
        t.aRecords = reinterpret_cast<ContextRecord*>(base + atPools);
        atPools += rounded(sizeof(ContextRecord) * p.nRecords);
        t.aEntries = reinterpret_cast<SymbolEntry*>(base + atPools);
        atPools += rounded(sizeof(SymbolEntry) * p.nEntries);
    }
    return true;
}

void PackModel::clear_used_heads() {
    for (int o : kModelOrders) {
        OrderTables& t = aOrders[o];
        const OrderParams& p = kOrderParams[o];
        // With many records taken, one pass over the whole table costs less than finding
        // the heads they used.
        if (t.nFreshRecords > static_cast<uint32_t>(p.nHeads / 16)) {
            std::memset(t.aHeads, 0, sizeof(uint32_t) * p.nHeads);
            continue;
        }
        for (uint32_t r = 0; r < t.nFreshRecords; ++r) {
            const uint64_t key = t.aRecords[r].key;
            if (key == kNoKey) continue;  // released: no chain holds it
            // Order 1 is indexed by the preceding byte, which is its key.
            t.aHeads[o == 1 ? static_cast<uint32_t>(key) : chain_slot(o, key)] = 0;
        }
    }
}

bool PackModel::start() {
    if (pArena)
        clear_used_heads();
    else if (!allocate_pools())
        return false;
    for (int o : kModelOrders) {
        OrderTables& t = aOrders[o];
        t.iFreeRecord = kNone;
        t.iFreeEntry = kNone;
        t.nFreshRecords = 0;
        t.nFreshEntries = 0;
        t.iPhase = 0;
    }
    uHistory = 1 | 2 << 8 | 4 << 16 | 8 << 24 | uint64_t{16} << 32;

    for (int p = 0; p <= 257; ++p) {
        aCount[p] = p == 0 ? 0 : 1;
        aCum[p] = p == 257 ? 0 : 27;
        aNew[p] = static_cast<uint16_t>(256 - std::min(p, 256));
    }
    for (int b = 0; b < 256; ++b) {
        aRankOfByte[b] = static_cast<uint16_t>(b + 1);
        aByteOfRank[b + 1] = static_cast<uint8_t>(b);
    }
    aByteOfRank[0] = aByteOfRank[257] = 0;
    std::fill(aStamp, aStamp + 256, -1);
    nExcluded = 0;
    nExcludedRanks = 0;
    bExclusion = false;
    iCount = 0;
    nUpdates = 0;
    pFollow = nullptr;
    counters = PackModelCounters{};
    return true;
}

// ------------------------------------------------------------------ contexts

void PackModel::reclaim(int iOrder, uint32_t* pTail) {
    OrderTables& t = aOrders[iOrder];
    const int nHeads = kOrderParams[iOrder].nHeads;
    for (int slot = t.iPhase; slot < nHeads; slot += 2) {
        uint32_t r = t.head(slot);
        if (r == kNone) continue;
        uint32_t first = kNone, last = kNone;
        while (r != kNone) {
            ContextRecord& c = t.aRecords[r];
            const uint32_t next = c.next;
            if (c.usage > 0) {
                c.usage >>= 1;
                if (last == kNone)
                    first = r;
                else
                    t.aRecords[last].next = r;
                last = r;
            } else {
                if (pTail && *pTail == r) *pTail = last;
                for (uint32_t e = c.inner.next; e != kNone;) {
                    const uint32_t after = t.aEntries[e].next;
                    t.aEntries[e].next = t.iFreeEntry;
                    t.iFreeEntry = e;
                    e = after;
                }
                c.total = 0;
                c.key = kNoKey;  // a successor hint that still names it must miss
                c.next = t.iFreeRecord;
                t.iFreeRecord = r;
            }
            r = next;
        }
        if (last != kNone) t.aRecords[last].next = kNone;
        t.set_head(slot, first);
    }
    t.iPhase ^= 1;
    ++counters.nReclaimPasses[iOrder];
}

uint32_t PackModel::take_record(int iOrder, uint32_t* pTail) {
    OrderTables& t = aOrders[iOrder];
    while (!has_free_record(iOrder)) reclaim(iOrder, pTail);
    uint32_t r;
    if (t.iFreeRecord != kNone) {
        r = t.iFreeRecord;
        t.iFreeRecord = t.aRecords[r].next;
    } else {
        r = t.nFreshRecords++;
    }
    ContextRecord& c = t.aRecords[r];
    // A reused record keeps nothing of its old chain: it is the new end of its chain.
    c.next = kNone;
    c.inner.next = kNone;
    c.usage = 0;
    c.total = 0;
    return r;
}

uint32_t PackModel::take_entry(int iOrder) {
    OrderTables& t = aOrders[iOrder];
    if (t.iFreeEntry != kNone) {
        const uint32_t i = t.iFreeEntry;
        t.iFreeEntry = t.aEntries[i].next;
        return i;
    }
    return t.nFreshEntries++;
}

uint32_t PackModel::hashed_lookup(int iOrder, bool& bFound) {
    OrderTables& t = aOrders[iOrder];
    const uint32_t slot = chain_slot(iOrder, uHistory);
    const uint64_t key = uHistory & key_mask(iOrder);
    uint32_t r = t.head(slot), prev = kNone;
    while (r != kNone) {
        ContextRecord& c = t.aRecords[r];
        if (c.key == key) {
            if (prev != kNone) {  // the last used context goes to the front of its chain
                t.aRecords[prev].next = c.next;
                c.next = t.head(slot);
                t.set_head(slot, r);
            }
            bFound = true;
            if (iOrder == kMaxOrder) remember_successor(r);
            return r;
        }
        prev = r;
        r = c.next;
    }
    bFound = false;
    uint32_t tail = prev;
    r = take_record(iOrder, &tail);
    if (tail == kNone)
        t.set_head(slot, r);
    else
        t.aRecords[tail].next = r;
    t.aRecords[r].key = key;
    if (iOrder == kMaxOrder) remember_successor(r);
    aUpdates[nUpdates++] = {iOrder, r, nullptr, false};
    return r;
}

uint32_t PackModel::lookup(int iStart, int& iOrder) {
    iOrder = iStart;
    for (int k = 0; k < kOrderParams[iStart].nHashedLookups; ++k) {
        bool bFound = false;
        const uint32_t r = hashed_lookup(iOrder, bFound);
        if (bFound) return r;
        iOrder = kOrderParams[iOrder].iEscapeOrder;
    }
    if (iOrder != 1) return kNone;

    // Order 1 has fewer records than slots: once its pool runs dry every visit reclaims
    // first, even when the wanted record exists.
    OrderTables& t = aOrders[1];
    while (!has_free_record(1)) reclaim(1, nullptr);
    const uint32_t slot = byte_at(uHistory, 0);
    if (t.head(slot) != kNone) return t.head(slot);
    const uint32_t r = take_record(1, nullptr);
    t.set_head(slot, r);
    t.aRecords[r].key = slot;
    aUpdates[nUpdates++] = {1, r, nullptr, false};
    iOrder = 0;
    return kNone;
}

void PackModel::apply_update(const PendingUpdate& u, uint8_t b) {
    const OrderParams& p = kOrderParams[u.iOrder];
    OrderTables& t = aOrders[u.iOrder];
    ContextRecord& c = t.aRecords[u.iRecord];
    if (u.bFound) {
        if (c.total >= p.iRescale) {
            int sum = 0;
            for (SymbolEntry* e = &c.inner; e; e = next_entry(u.iOrder, e)) {
                e->freq = static_cast<uint16_t>(e->freq - e->freq / 2);
                sum += e->freq;
            }
            c.total = static_cast<int16_t>(sum);
            ++counters.nContextRescales[u.iOrder];
        }
        c.total = static_cast<int16_t>(c.total + 2);
        u.pEntry->freq = static_cast<uint16_t>(u.pEntry->freq + 2);
        if (c.usage < p.iUsageCap) c.usage = static_cast<uint8_t>(c.usage + 16);
    } else if (c.total == 0) {
        // A record made for this byte: its list is the byte alone.
        c.inner = {kNone, 1, b, kNone};
        c.total = 1;
        c.count = 1;
    } else {
        if (!has_free_entry(u.iOrder)) {
            // The passes may have released this very record: leave it as it is.
            while (!has_free_entry(u.iOrder)) reclaim(u.iOrder, nullptr);
            ++counters.nAddsDropped[u.iOrder];
            return;
        }
        const uint32_t i = take_entry(u.iOrder);
        SymbolEntry& added = t.aEntries[i];
        added = {u.pEntry->next, 2, b, kNone};
        u.pEntry->next = i;
        c.usage >>= 1;
        c.count = static_cast<uint8_t>(c.count + 1);
        c.total = static_cast<int16_t>(c.total + 2);
    }
}

// ------------------------------------------------------------------ order 0 and order -1

void PackModel::prepare_order0() {
    nExcludedRanks = 0;
    for (int i = 0; i < nExcluded; ++i) {
        const int r = aRankOfByte[aExcluded[i]];
        aExcludedRanks[nExcludedRanks++] = {r, static_cast<uint32_t>(aCount[r] - 1)};
    }
    std::sort(aExcludedRanks, aExcludedRanks + nExcludedRanks,
              [](const Excluded& a, const Excluded& b) { return a.iRank < b.iRank; });
    aSuffix[nExcludedRanks] = 0;
    for (int i = nExcludedRanks - 1; i >= 0; --i) aSuffix[i] = aSuffix[i + 1] + aExcludedRanks[i].uFreq;
}

uint32_t PackModel::order0_bound(int j) const {
    if (nExcludedRanks == 0) return aCum[j];
    // Stamped ranks above j drop out of every interval below them.
    int lo = 0, hi = nExcludedRanks;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (aExcludedRanks[mid].iRank > j)
            hi = mid;
        else
            lo = mid + 1;
    }
    return aCum[j] - aSuffix[lo];
}

int PackModel::order0_find(uint32_t v) const {
    int lo = 1, hi = kEscapeRank;  // the bound of rank 257 is 0, so hi always qualifies
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (order0_bound(mid) <= v)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void PackModel::order0_update(int r) {
    if (aCum[0] >= kOrderParams[0].iRescale) {
        uint16_t e = aCum[256];
        if (e > 1) --e;
        for (int p = 256; p >= 1; --p) aCount[p] = static_cast<uint16_t>((aCount[p] + 2) / 2);
        aCum[256] = e;
        for (int p = 256; p >= 1; --p) aCum[p - 1] = static_cast<uint16_t>(aCum[p] + aCount[p] - 1);
        ++counters.nOrder0Rescales;
    }
    if (aCount[r] == aCount[r - 1]) {
        // Ties go to the lowest rank, so the ranks stay sorted by count.
        int q = r;
        while (q > 1 && aCount[q - 1] == aCount[r]) --q;
        const uint8_t bq = aByteOfRank[q], br = aByteOfRank[r];
        aByteOfRank[q] = br;
        aByteOfRank[r] = bq;
        aRankOfByte[br] = static_cast<uint16_t>(q);
        aRankOfByte[bq] = static_cast<uint16_t>(r);
        r = q;
    }
    aCount[r] = static_cast<uint16_t>(aCount[r] + 2);
    for (int i = 0; i < r; ++i) aCum[i] = static_cast<uint16_t>(aCum[i] + 2);
}

void PackModel::remove_new_symbol(uint8_t s) {
    for (int i = 0; i <= s; ++i) --aNew[i];
    if (aNew[0] == 0) {
        // Every byte value has appeared: the order-0 escape is gone for good.
        const uint16_t e = aCum[256];
        for (int i = 0; i <= 256; ++i) aCum[i] = static_cast<uint16_t>(aCum[i] - e);
        counters.bAllBytesSeen = true;
    }
}

int PackModel::new_symbol_find(uint32_t v) const {
    int lo = 1, hi = 257;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (aNew[mid] <= v)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo - 1;
}

// ------------------------------------------------------------------ per byte

void PackModel::first_byte(uint8_t b) {
    remove_new_symbol(b);
    order0_update(aRankOfByte[b]);
    finish_byte(b);
}

}  // namespace pack
