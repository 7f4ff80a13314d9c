import { loadCatalog } from "../i18n/catalog";
import { readLanguageHint } from "../i18n/languageHint";

// Imported first by the entry, so this runs before the modules after it are evaluated: the
// catalogue of the language last in force is on its way while the rest of the entry evaluates.
loadCatalog(readLanguageHint()).catch(() => undefined);
