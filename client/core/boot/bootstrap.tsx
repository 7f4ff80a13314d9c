import { createRoot } from "react-dom/client";
import { browserPlatform } from "../frame/platform";
import { applyTitlebarRule } from "../frame/titlebar";
import { runSignOutProcedure } from "../gates/signOut";
import { loadCatalog } from "../i18n/catalog";
import { readLanguageHint } from "../i18n/languageHint";
import { isInsideHost } from "../host";
import { applyStoredPreferences } from "../settings/boot";
import { ensureTokenStyle } from "../theme";
import type { AppDeps } from "./appDeps";
import { AppPartsProvider, EMPTY_PARTS } from "./appParts";
import type { AppParts } from "./appParts";
import { createCompositionRoot, type CompositionRoot } from "./compositionRoot";
import { LocaleLayer } from "./LocaleLayer";
import { RenderRoot } from "./RenderRoot";
import { ServicesProvider } from "./ServicesProvider";
import { SessionRoot } from "./SessionRoot";

export function renderApp(deps: AppDeps, parts: AppParts = EMPTY_PARTS) {
  return (
    <ServicesProvider deps={deps}>
      <AppPartsProvider parts={parts}>
        <LocaleLayer deps={deps}>
          {(layer) => <SessionRoot deps={deps} layer={layer} />}
        </LocaleLayer>
      </AppPartsProvider>
    </ServicesProvider>
  );
}

/**
 * Starts the first create() at once, so the demo chunk or the host's answers are on their way
 * while React mounts; a retry after a failure creates afresh.
 */
export function startedEarly(create: () => Promise<AppDeps>): () => Promise<AppDeps> {
  let first: Promise<AppDeps> | null = create();
  // Its failure is handled where the root awaits it.
  first.catch(() => undefined);
  return () => {
    const given = first ?? create();
    first = null;
    return given;
  };
}

/** Runs once when the script loads. */
export function bootstrap(
  parts: AppParts,
  doc: Document = document,
  root: CompositionRoot = createCompositionRoot(undefined, parts.device),
) {
  ensureTokenStyle(doc);
  applyStoredPreferences();
  applyTitlebarRule(browserPlatform(), isInsideHost(), doc.documentElement);
  const element = doc.getElementById("root");
  if (!element) return;
  const create = startedEarly(() => root.create());
  const render = () =>
    createRoot(element).render(
      <RenderRoot
        create={create}
        renderApp={(deps) => renderApp(deps, parts)}
        endSession={(deps) =>
          runSignOutProcedure(
            { ...deps, keptOnInvoluntaryEnd: parts.device.keptOnInvoluntaryEnd },
            { keepPublic: false, reason: "session_ended" },
          )
        }
      />,
    );
  // Every text waits for the catalogue of the language last in force (fetching since the entry
  // began); without it, English; without that, the screens still work and show their keys.
  const hint = readLanguageHint();
  void loadCatalog(hint)
    .catch(() => loadCatalog("en"))
    .catch(() => undefined)
    .then(render)
    .then(() => {
      // Every language falls back to English, text by text; it follows once the screen is up.
      if (hint !== "en") setTimeout(() => loadCatalog("en").catch(() => undefined), 1000);
    });
}
