Threads.add("1", "5", "runnable", 1);

null.property = 1;
