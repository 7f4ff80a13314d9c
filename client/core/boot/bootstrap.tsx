import type { ReactElement } from "react";
import { createRoot, hydrateRoot } from "react-dom/client";
import { browserPlatform } from "../frame/platform";
import { applyTitlebarRule } from "../frame/titlebar";
import { loadCatalog } from "../i18n/catalog";
import { readLanguageHint } from "../i18n/languageHint";
import { isInsideHost } from "../host/bridge";
import { applyStoredPreferences } from "../settings/boot";
import type { KeyValueStore } from "../store/keyValueStore";
import { ensureTokenStyle } from "../theme";
import type { AppDeps } from "./appDeps";
import type { AppParts } from "./appParts";
import type { AppStart } from "./appRoot";
import { DemoStart } from "./DemoStart";
import { handOverEarlyWelcome } from "./earlyWelcome";
import { runsDemo } from "./hostStart";
import { RenderRoot } from "./RenderRoot";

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

// Inside a host that carries a service the checks decide the first screen; the container is
// started as soon as that is known.
function hostRoot(load: () => Promise<AppStart>) {
  let app: AppStart | null = null;
  const create = startedEarly(async () => {
    app = await load();
    return app.create();
  });
  // The root renders the app only with a container, which comes after the module that made it.
  return (
    <RenderRoot
      create={create}
      renderApp={(deps) => app?.renderApp(deps)}
      endSession={(deps) => app?.endSession(deps) ?? Promise.resolve()}
    />
  );
}

// Should the built copy differ from what the app draws (a catalogue that fell back, say), React
// draws the welcome afresh: nothing is lost, so it is noted rather than raised as a page error.
function redrawn(error: unknown) {
  console.warn("welcome drawn afresh:", error);
}

/**
 * Runs once when the script loads. The script carries the welcome; the container, the session
 * and the screens after it come in chunks, `loadParts` the roles' own.
 */
export function bootstrap(loadParts: () => Promise<AppParts>, doc: Document = document) {
  ensureTokenStyle(doc);
  applyStoredPreferences();
  const insideHost = isInsideHost();
  applyTitlebarRule(browserPlatform(), insideHost, doc.documentElement);
  const element = doc.getElementById("root");
  if (!element) return;
  const load = (demoStore?: KeyValueStore) =>
    Promise.all([import("./appRoot"), loadParts()]).then(([module, parts]) =>
      module.appStart(parts, demoStore),
    );
  // A host without a service runs a demo made at this start, as a browser does: its checks
  // could only end on the welcome, so the welcome comes first there too.
  const hostView = runsDemo().then((demo) => (demo ? null : hostRoot(load)));
  const render = (view: ReactElement | null) => {
    if (view) {
      createRoot(element).render(view);
      return;
    }
    // The demo's welcome may already be on the page as it was built: the app takes its elements
    // over rather than drawing them again.
    const early = handOverEarlyWelcome();
    const demo = <DemoStart load={load} early={early} />;
    if (early) hydrateRoot(element, demo, { onRecoverableError: redrawn });
    else createRoot(element).render(demo);
  };
  // Every text waits for the catalogue of the language last in force (fetching since the entry
  // began); without it, English; without that, the screens still work and show their keys.
  const hint = readLanguageHint();
  const catalog = loadCatalog(hint)
    .catch(() => loadCatalog("en"))
    .catch(() => undefined);
  void Promise.all([catalog, hostView])
    .then(([, view]) => render(view))
    .then(() => {
      // Every language falls back to English, text by text; it follows once the screen is up.
      if (hint !== "en") setTimeout(() => loadCatalog("en").catch(() => undefined), 1000);
    });
}
