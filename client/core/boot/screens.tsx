import { useMemo } from "react";
import { classTestsRouteScreens } from "../../student/classTests/routes";
import { createLabMonitor } from "../../student/integrity/monitor";
import { playerDepsFrom, playerRouteScreens } from "../../student/player/routes";
import { TestPlayerScreen } from "../../student/player/TestPlayerScreen";
import type { ScreenRegistry } from "../frame/RouteScreen";
import { announceRouteScreens, notificationsRouteScreens } from "../notifications/routes";
import { settingsRouteScreens } from "../settings/routes";
import type { Member } from "../frame/member";
import type { OpenAttemptCheck } from "../gates/openAttempt";
import type { AppDeps } from "./appDeps";
import { useAppDeps } from "./ServicesProvider";

/** The screens that exist so far; every other route shows the frame's placeholder. */
export const appScreens: ScreenRegistry = {
  all: { ...settingsRouteScreens, ...notificationsRouteScreens },
  teacher: announceRouteScreens,
  school_admin: announceRouteScreens,
  student: {
    ...classTestsRouteScreens,
    ...playerRouteScreens({ labMonitor: (deps: AppDeps) => createLabMonitor(deps) }),
  },
};

type Found = Extract<OpenAttemptCheck, { kind: "found" }>;

/**
 * The update screen's way to finish an open test: the player in finish-only mode, scoped to the
 * pointer's school and membership, without the integrity monitor.
 */
export function FinishOpenAttempt({ found, onLeave }: { found: Found; onLeave(): void }) {
  const deps = useAppDeps();
  const { pointer } = found;
  const playerDeps = useMemo(() => {
    const scope = {
      schoolId: pointer.schoolId,
      membershipId: pointer.membershipId ?? "",
    } as Member;
    return { ...playerDepsFrom(deps, scope), membershipId: pointer.membershipId ?? null };
  }, [deps, pointer]);
  return (
    <TestPlayerScreen
      deps={playerDeps}
      attemptId={pointer.attemptId}
      examMode={false}
      finishOnly
      navigate={onLeave}
      onBack={onLeave}
    />
  );
}
