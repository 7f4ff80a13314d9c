import { showEarlyWelcome } from "./earlyWelcome";

// A script of its own, loaded before the entry: it shows the built welcome while the entry is
// still on its way.
showEarlyWelcome();
