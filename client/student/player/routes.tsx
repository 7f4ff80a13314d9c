import { useMemo } from "react";
import type { AppDeps } from "../../core/boot/appDeps";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { signedInSession } from "../../core/boot/signedInSession";
import { useMember } from "../../core/frame/member";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ErrorBoundary, ScreenFailure } from "../../core/ui/ErrorBoundary";
import type { Member } from "../../core/frame/member";
import type { ScreenPropsOf, ScreenTable } from "../../core/frame/RouteScreen";
import type { MemberLabMonitor, PlayerDeps, PlayerLabMonitor } from "./deps";
import { ReceiptScreen } from "./ReceiptScreen";
import { TestPlayerScreen } from "./TestPlayerScreen";
import { continuedMonitor } from "../offline/labHandOver";
import { gatewayFromApi } from "../sync/gateway";

export type LabMonitorFactory = (deps: AppDeps) => MemberLabMonitor;

// The outbox sends an entry only while the membership that recorded it is signed in, so the
// player's monitor tags every run with the active member.
export function forMember(
  monitor: MemberLabMonitor,
  membershipId: string | null,
): PlayerLabMonitor {
  return {
    subscribe: (listener) => monitor.subscribe(listener),
    enter: (schoolId, attemptId) => monitor.enter(schoolId, attemptId, membershipId ?? undefined),
    resume: () => monitor.resume(),
    exit: () => monitor.exit(),
  };
}

/** The player's needs drawn from the container and the active member. */
export function playerDepsFrom(
  deps: AppDeps,
  member: Member,
  labMonitor?: LabMonitorFactory,
): PlayerDeps {
  return {
    attempts: gatewayFromApi(deps.api.attempts),
    rehearsal: {
      state: (schoolId, attemptId) => deps.api.rehearsal.state(schoolId, attemptId),
      submitBlock: (schoolId, attemptId, sectionId) =>
        deps.api.rehearsal.submitBlock(schoolId, attemptId, sectionId),
    },
    myAssignment: (schoolId, assignmentId) => deps.api.student.myAssignment(schoolId, assignmentId),
    store: deps.store,
    now: deps.now,
    connectivity: deps.connectivity,
    // Taking over from an offline sitting of the same test, the player carries on with its monitor.
    labMonitor: labMonitor
      ? (attemptId) =>
          continuedMonitor(member.schoolId, attemptId, member.membershipId) ??
          forMember(labMonitor(deps), member.membershipId)
      : undefined,
    schoolId: member.schoolId,
    membershipId: member.membershipId,
    paperOwner: () => signedInSession(deps.store),
  };
}

function usePlayerDeps(labMonitor?: LabMonitorFactory): PlayerDeps {
  const deps = useAppDeps();
  const member = useMember();
  return useMemo(() => playerDepsFrom(deps, member, labMonitor), [deps, member, labMonitor]);
}

/** The `exam` and `receipt` routes for the frame's student table. */
export function playerRouteScreens(options: { labMonitor?: LabMonitorFactory } = {}): ScreenTable {
  function ExamRoute({ route, navigate }: ScreenPropsOf<"exam">) {
    const { t } = useI18n();
    const deps = usePlayerDeps(options.labMonitor);
    const { attemptId, examMode } = route.params;
    // Every answer is on the device before it is shown, so "Try again" opens the test again
    // from there.
    return (
      <ErrorBoundary
        fallback={(retry) => (
          <ScreenFailure
            onRetry={retry}
            message={t("desktop.player.failed")}
            testId="player-error"
          />
        )}
      >
        <TestPlayerScreen
          key={attemptId}
          deps={deps}
          attemptId={attemptId}
          examMode={examMode}
          navigate={navigate}
        />
      </ErrorBoundary>
    );
  }
  function ReceiptRoute({ route, navigate }: ScreenPropsOf<"receipt">) {
    const deps = usePlayerDeps();
    return (
      <ReceiptScreen
        deps={deps}
        attemptId={route.params.attemptId}
        purpose={route.params.purpose || "assignment"}
        navigate={navigate}
      />
    );
  }
  return { exam: ExamRoute, receipt: ReceiptRoute };
}
