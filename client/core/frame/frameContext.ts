import { createContext, useContext } from "react";
import type { Command } from "./commands";
import type { RouteDescriptor } from "./registry";
import type { Navigate, Route } from "./routes";
import type { ModKey } from "./shortcuts";

/** What the frame's own parts share: the member's destinations and commands, the route and the runner. */
export interface FrameControls {
  routes: readonly RouteDescriptor[];
  commands: readonly Command[];
  route: Route;
  navigate: Navigate;
  run(commandId: string): void;
  mod: ModKey;
}

export const FrameContext = createContext<FrameControls | null>(null);

/** The frame's controls, or null outside the frame. */
export function useOptionalFrame(): FrameControls | null {
  return useContext(FrameContext);
}

export function useFrame(): FrameControls {
  const frame = useContext(FrameContext);
  if (!frame) throw new Error("AppFrame missing");
  return frame;
}

/** `navigate` for screens inside the frame. */
export function useNavigate(): Navigate {
  return useFrame().navigate;
}
