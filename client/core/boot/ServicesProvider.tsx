import { createContext, useContext } from "react";
import type { ReactNode } from "react";
import type { AppDeps } from "./appDeps";

const ServicesContext = createContext<AppDeps | null>(null);

export function ServicesProvider({ deps, children }: { deps: AppDeps; children?: ReactNode }) {
  return <ServicesContext.Provider value={deps}>{children}</ServicesContext.Provider>;
}

/** The container of the current start; a screen rendered outside the provider is a wiring fault. */
export function useAppDeps(): AppDeps {
  const deps = useContext(ServicesContext);
  if (!deps) throw new Error("ServicesProvider missing");
  return deps;
}
