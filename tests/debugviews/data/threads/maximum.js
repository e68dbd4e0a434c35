Threads.newqueue("Ready");
Threads.add("1", "5", "runnable", 1);
Threads.add("2", "5", "runnable", 2);
Threads.newqueue("Waiting");
Threads.add("3", "5", "wait", 3);
