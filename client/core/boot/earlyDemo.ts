import { fetchDemoEarly } from "./demoModule";

// Imported first by the entry, so this runs before the modules after it are evaluated.
fetchDemoEarly();
