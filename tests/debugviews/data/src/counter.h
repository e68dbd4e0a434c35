/*
 * Shares the counter and its limit; at_limit is true from 100.
 */
#ifndef COUNTER_H
#define COUNTER_H

#define COUNTER_LIMIT 100

typedef unsigned int tick_t;

extern int count;

int add(int a, int b);
void bump(void);

static inline int at_limit(void)
{
    return count >= COUNTER_LIMIT;
}

#endif
