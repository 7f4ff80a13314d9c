import { useMemo } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import type { Member } from "../../core/frame/member";
import type { OpenAttemptCheck } from "../../core/gates/openAttempt";
import { playerDepsFrom } from "./routes";
import { TestPlayerScreen } from "./TestPlayerScreen";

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
