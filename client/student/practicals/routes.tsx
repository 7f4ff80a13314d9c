import { useMemo } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import type { ScreenTable } from "../../core/frame/RouteScreen";
import { PracticalsScreen, type PracticalsDeps } from "./PracticalsScreen";

function PracticalsRoute() {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<PracticalsDeps>(
    () => ({
      schoolId: member.schoolId,
      api: app.api,
    }),
    [app, member],
  );
  return <PracticalsScreen deps={deps} />;
}

/** The `practicals` route for the frame's student table. */
export const practicalsRouteScreens: ScreenTable = { practicals: PracticalsRoute };
