import { createContext, useContext } from "react";
import type { Command } from "./commands";
import type { Navigate, Route } from "./routes";
import type { ModKey } from "./shortcuts";

/** What the frame's own parts share: the member's commands, the route and the runner. */
export interface FrameControls {
  commands: readonly Command[];
  route: Route;
  navigate: Navigate;
  run(commandId: string): void;
  mod: ModKey;
}

export const FrameContext = createContext<FrameControls | null>(null);

export function useFrame(): FrameControls {
  const frame = useContext(FrameContext);
  if (!frame) throw new Error("AppFrame missing");
  return frame;
}

/** `navigate` for screens inside the frame. */
export function useNavigate(): Navigate {
  return useFrame().navigate;
}
