import { useEffect, useLayoutEffect, useState } from "react";
import { WithOfflineBanner } from "../frame/OfflineBanner";
import { clearSessionWebKeys } from "../gates/signOut";
import { DEMO_MODE_REFUSAL } from "../host/shell";
import type { Persona } from "../signin/SignInScreen";
import type { SignInFlow } from "../signin/signInFlow";
import type { Locale } from "../i18n/locale";
import { WelcomeScreen, type WelcomeDeps } from "../signin/WelcomeScreen";
import { createDemoStore } from "../store/demoStore";
import type { KeyValueStore } from "../store/keyValueStore";
import { ErrorBoundary } from "../ui/ErrorBoundary";
import type { AppStart } from "./appRoot";
import { STARTUP_BOUND_MS, withinStartupBound } from "./bounds";
import type { Connectivity } from "./appDeps";
import { createConnectivity } from "./connectivity";
import { DEMO_APP } from "./demoApp";
import { loadDemoModule } from "./demoModule";
import { endEarlyWelcome, replayEarlyWelcome, type EarlyHandover } from "./earlyWelcome";
import { LocaleLayer, type LocaleDeps } from "./LocaleLayer";
import { RenderRoot } from "./RenderRoot";
import { StartupErrorPanel } from "./StartupErrorPanel";
import { noDeepLinks } from "./windows";

/** Runs the task once; after a failure the next call runs it again. */
function once<T>(task: () => Promise<T>): () => Promise<T> {
  let running: Promise<T> | null = null;
  return () =>
    (running ??= task().catch((error: unknown) => {
      running = null;
      throw error;
    }));
}

// Personas sign in to the demo; its browser sign-in is never offered.
export const NO_BROWSER_SIGN_IN: SignInFlow = {
  start: async () => "ignored",
  cancel: () => undefined,
  isPending: false,
  handle: async () => "ignored",
  submitCode: async () => "failed",
  secondFactors: [],
};

/** The welcome's needs in a demo; `choosePersona` is what a persona button does. */
export function demoWelcomeDeps(
  connectivity: Connectivity,
  choosePersona?: (persona: Persona) => Promise<void>,
): WelcomeDeps {
  return {
    demo: true,
    signIn: NO_BROWSER_SIGN_IN,
    deepLinks: noDeepLinks,
    shell: { openWeb: () => Promise.reject(DEMO_MODE_REFUSAL) },
    connectivity,
    app: DEMO_APP,
    choosePersona,
  };
}

export interface DemoWelcomeProps {
  deps: WelcomeDeps;
  onSignedIn(): void;
  onChooseLocale?: (locale: Locale) => unknown;
}

/** The demo's welcome; the page is built with this markup too, shown until the app is here. */
export function DemoWelcome({ deps, onSignedIn, onChooseLocale }: DemoWelcomeProps) {
  return (
    <main className="vx-app">
      <WithOfflineBanner connectivity={deps.connectivity}>
        <ErrorBoundary fallback={(retry) => <StartupErrorPanel onRetry={retry} />}>
          <WelcomeScreen deps={deps} onSignedIn={onSignedIn} onChooseLocale={onChooseLocale} />
        </ErrorBoundary>
      </WithOfflineBanner>
    </main>
  );
}

export interface DemoStartProps {
  /** The rest of the app (the container and the session) over the store the welcome uses. */
  load(store: KeyValueStore): Promise<AppStart>;
  /** What was done on the welcome the page was built with, if it showed. */
  early?: EarlyHandover | null;
}

/** The welcome's side of a demo whose workspace is built once the welcome is up. */
export function createDemoStart({ load }: DemoStartProps) {
  const store = createDemoStore();
  const app = once(() => load(store));
  const container = once(async () => (await app()).create());
  let started: AppStart | null = null;
  const locale: LocaleDeps = {
    store,
    demo: true,
    // The account's language is written only once someone has signed in, by then with a container.
    api: {
      session: { setLocale: async (value) => (await container()).api.session.setLocale(value) },
    },
  };
  const welcome = demoWelcomeDeps(createConnectivity(), async (persona: Persona) => {
    const ready = await withinStartupBound(app, STARTUP_BOUND_MS);
    const deps = await withinStartupBound(container, STARTUP_BOUND_MS);
    await deps.choosePersona?.(persona);
    started = ready;
  });
  return {
    locale,
    welcome,
    container,
    /** The app once a persona has signed in. */
    started: () => started,
    /**
     * What the start-up checks would do for a workspace made at this start (nobody is signed
     * in, nothing is stored), then the workspace and the views after sign-in, while the
     * welcome is read.
     */
    prepare() {
      clearSessionWebKeys();
      // The container asks for the demo once its own module is here; both travel at once.
      loadDemoModule().catch(() => undefined);
      app().then(
        (ready) => ready.preload(),
        () => undefined,
      );
      container().catch(() => undefined);
    },
  };
}

/**
 * Outside the host the app always runs a demo made at this start, whose checks could only end on
 * the welcome: it shows at once, and the demo workspace follows. Choosing a persona waits for it.
 */
export function DemoStart(props: DemoStartProps) {
  const [demo] = useState(() => createDemoStart(props));
  const [app, setApp] = useState<AppStart | null>(null);

  const [early] = useState(() => props.early ?? null);
  // From the commit that took the copy over its controls answer: it stops being marked early
  // there, a frame or more before the effects below.
  useLayoutEffect(() => {
    if (early) endEarlyWelcome();
  }, [early]);
  useEffect(() => {
    // The app has taken over the page's own copy of the welcome, its screens' effects have run:
    // what was done on the copy is done again.
    if (early) void replayEarlyWelcome(early);
  }, [early]);

  useEffect(() => {
    const timer = setTimeout(() => demo.prepare(), 0);
    return () => clearTimeout(timer);
  }, [demo]);

  return (
    <LocaleLayer deps={demo.locale}>
      {(layer) =>
        app ? (
          <RenderRoot
            create={demo.container}
            renderApp={(deps) => app.renderSession(deps, layer)}
            endSession={(deps) => app.endSession(deps)}
          />
        ) : (
          <DemoWelcome
            deps={demo.welcome}
            onSignedIn={() => setApp(demo.started())}
            onChooseLocale={layer.choose}
          />
        )
      }
    </LocaleLayer>
  );
}
