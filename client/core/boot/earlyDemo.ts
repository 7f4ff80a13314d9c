import { loadCatalog } from "../i18n/catalog";
import { readLanguageHint } from "../i18n/languageHint";
import { fetchDemoEarly } from "./demoModule";

// Imported first by the entry, so this runs before the modules after it are evaluated: the
// catalogue of the language last in force and, outside the host, the demo are on their way while
// the rest of the entry evaluates.
loadCatalog(readLanguageHint()).catch(() => undefined);
fetchDemoEarly();
