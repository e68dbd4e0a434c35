/*
 * Keeps a global count that each bump raises by two.
 */
#include "counter.h"

int count = 0;

int add(int a, int b)
{
    return a + b;
}

void bump(void)
{
  	count++;
    count = count + 1;
}
