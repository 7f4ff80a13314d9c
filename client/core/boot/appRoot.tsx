import type { ReactNode } from "react";
import { runSignOutProcedure } from "../gates/signOut";
import type { KeyValueStore } from "../store";
import type { AppDeps } from "./appDeps";
import { AppPartsProvider, EMPTY_PARTS } from "./appParts";
import type { AppParts } from "./appParts";
import { createCompositionRoot } from "./compositionRoot";
import { LocaleLayer, type LocaleLayerValue } from "./LocaleLayer";
import { ServicesProvider } from "./ServicesProvider";
import { preloadSignedInViews, SessionRoot } from "./SessionRoot";

// Everything from the container to the signed-in frame: the start-up script fetches this module
// beside the welcome's code, and in the demo only once the welcome is up.

/** The session over a locale layer already running (the demo's welcome made it). */
export function renderSession(deps: AppDeps, parts: AppParts, layer: LocaleLayerValue) {
  return (
    <ServicesProvider deps={deps}>
      <AppPartsProvider parts={parts}>
        <SessionRoot deps={deps} layer={layer} />
      </AppPartsProvider>
    </ServicesProvider>
  );
}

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

/** What the start-up script needs of this module once it has arrived. */
export interface AppStart {
  create(): Promise<AppDeps>;
  renderApp(deps: AppDeps): ReactNode;
  renderSession(deps: AppDeps, layer: LocaleLayerValue): ReactNode;
  endSession(deps: AppDeps): Promise<unknown>;
  /** Fetches the views a member sees after signing in. */
  preload(): void;
}

/** demoStore: the store a demo started before this module arrived already holds. */
export function appStart(parts: AppParts, demoStore?: KeyValueStore): AppStart {
  const root = createCompositionRoot(undefined, parts.device, demoStore);
  return {
    create: () => root.create(),
    renderApp: (deps) => renderApp(deps, parts),
    renderSession: (deps, layer) => renderSession(deps, parts, layer),
    endSession: (deps) =>
      runSignOutProcedure(
        { ...deps, keptOnInvoluntaryEnd: parts.device.keptOnInvoluntaryEnd },
        { keepPublic: false, reason: "session_ended" },
      ),
    preload: preloadSignedInViews,
  };
}
