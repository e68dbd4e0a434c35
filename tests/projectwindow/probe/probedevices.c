/* A stand-in for the probe vendor's device database: the two entry points
 * over a few made-up devices, filling the vendor's 2408-byte record. Built
 * twice, once without the info entry point. */
#include <stdint.h>
#include <string.h>

#if defined(__GNUC__)
#define EXPORT __attribute__((visibility("default")))
#else
#define EXPORT
#endif

struct Device
{
    const char *name;
    const char *canonical; /* NULL: the record holds no name */
    int8_t byteOrder;
    uint32_t flashStart, flashSize, ramStart, ramSize;
    uint32_t core;
};

static const struct Device devices[] = {
    { "STM32L476RG", "STM32L476RG", 0, 0x08000000u, 0x00100000u, 0x20000000u, 0x00020000u, 0x0E0000FFu },
    { "STM32H7ZZ", "STM32H7ZZ", 0, 0x08000000u, 0x00200000u, 0, 0, 0x0E0100FFu },
    { "FLASHONLY", "FLASHONLY", 0, 0x08000000u, 0x00100000u, 0, 0, 0x030000FFu },
    { "BIGDEVICE", "BIGDEVICE", 1, 0, 0, 0x20000000u, 0x00001000u, 0x0B7606FFu },
    { "NONAME", NULL, 0, 0, 0, 0, 0, 0x060000FFu },
    { "ODDCORE", "ODDCORE", 0, 0, 0, 0, 0, 0x09FF01FFu },
};

EXPORT int TREVIKARM_DEVICE_GetIndex(const char *name)
{
    for (int i = 0; i < (int)(sizeof devices / sizeof devices[0]); ++i)
        if (name && strcmp(name, devices[i].name) == 0)
            return i;
    return -1;
}

#ifndef PROBE_WITHOUT_GETINFO
EXPORT int TREVIKARM_DEVICE_GetInfo(int index, void *record)
{
    unsigned char *bytes = (unsigned char *)record;
    uint32_t size;
    memcpy(&size, bytes, 4);
    if (size != 2408 || index < 0 || index >= (int)(sizeof devices / sizeof devices[0]))
        return -1;
    const struct Device *d = &devices[index];
    memcpy(bytes + 8, &d->canonical, sizeof d->canonical);
    memcpy(bytes + 28, &d->byteOrder, 1);
    memcpy(bytes + 48, &d->flashStart, 4);
    memcpy(bytes + 52, &d->flashSize, 4);
    memcpy(bytes + 304, &d->ramStart, 4);
    memcpy(bytes + 308, &d->ramSize, 4);
    memcpy(bytes + 560, &d->core, 4);
    return 0;
}
#endif
