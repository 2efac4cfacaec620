#ifndef VERDALO_BENCH_LINEARCOST_H
#define VERDALO_BENCH_LINEARCOST_H

// The cost of a job that grows with its items, split into what each item
// adds and what the job costs whatever its size, from the times of a small
// and a larger run of it. A cost fixed per job (opening the settings,
// replacing a file safely) weighs on a small run and fades in a large one;
// the cost per item is what the user meets as the job grows, and is what a
// job is judged by against its floor.
struct LinearCost {
    double perItem = -1;
    double fixed = -1;

    // Negative parts when the times cannot be split: a time not measured,
    // or the sizes not increasing.
    static LinearCost between(int smallItems, double smallTime, int largeItems, double largeTime)
    {
        LinearCost cost;
        if (smallTime <= 0 || largeTime <= 0 || largeItems <= smallItems || smallItems < 0)
            return cost;
        cost.perItem = (largeTime - smallTime) / (largeItems - smallItems);
        cost.fixed = smallTime - cost.perItem * smallItems;
        return cost;
    }

    // This cost per item over the floor's; negative when either could not
    // be measured (a floor growing by nothing per item included).
    double perItemOver(const LinearCost& floor) const
    {
        return perItem > 0 && floor.perItem > 0 ? perItem / floor.perItem : -1;
    }
};

#endif
