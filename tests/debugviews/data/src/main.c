/*
 * Bumps count to 100 in 50 rounds, counting each round.
 */
#include "counter.h"

static tick_t ticks = 0;

int main(void)
{
    while (!at_limit()) {
        bump();
        ticks = (tick_t)add((int)ticks, 1);
    }
    return count;
}
