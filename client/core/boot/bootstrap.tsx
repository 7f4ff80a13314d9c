import { createRoot } from "react-dom/client";
import { readAppearance } from "../frame/preferences";
import { isInsideHost } from "../host";
import { applyAppearance, ensureTokenStyle } from "../theme";
import type { AppDeps } from "./appDeps";
import { AppPartsProvider, EMPTY_PARTS } from "./appParts";
import type { AppParts } from "./appParts";
import { createCompositionRoot, type CompositionRoot } from "./compositionRoot";
import { LocaleLayer } from "./LocaleLayer";
import { RenderRoot } from "./RenderRoot";
import { ServicesProvider } from "./ServicesProvider";
import { SessionRoot } from "./SessionRoot";

function isMac(): boolean {
  return /Mac|iPhone|iPad/.test(typeof navigator === "undefined" ? "" : navigator.platform);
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

/** Runs once when the script loads. */
export function bootstrap(
  parts: AppParts,
  doc: Document = document,
  root: CompositionRoot = createCompositionRoot(),
) {
  ensureTokenStyle(doc);
  try {
    applyAppearance(readAppearance());
  } catch {
    applyAppearance("light");
  }
  if (isInsideHost() && isMac()) doc.documentElement.setAttribute("data-titlebar", "overlay");
  const element = doc.getElementById("root");
  if (!element) return;
  createRoot(element).render(
    <RenderRoot create={root.create} renderApp={(deps) => renderApp(deps, parts)} />,
  );
}
