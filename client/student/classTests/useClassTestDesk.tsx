import { useState } from "react";
import type { ReactNode } from "react";
import type { Navigate } from "../../core/frame/routes";
import type { ApiSlice } from "../../core/service";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { ExamTour } from "./ExamTour";
import { startClassTest } from "./startTest";
import type { StartDeps } from "./startTest";
import type { ClassTestSummary } from "./status";
import { TestDetailsDialog } from "./TestDetailsDialog";

export interface ClassTestsDeps extends Omit<StartDeps, "api"> {
  // The tour's record is sent and forgotten: its outcome is not used.
  api: ApiSlice<{ student: "myAssignments" | "startAssignment" | "completeExamTour" }>;
}

/**
 * What every screen that lists class tests shares: the read, starting or resuming a test, and the
 * details dialog with its tour, so the home's next-up card and the list behave the same.
 */
export function useClassTestDesk(deps: ClassTestsDeps, navigate: Navigate) {
  const read = useScreenRead(() => deps.api.student.myAssignments(deps.schoolId), [deps], {
    remember: "student.classTests",
  });
  const runner = useActionRunner();
  const [details, setDetails] = useState<ClassTestSummary | null>(null);
  const [tour, setTour] = useState(false);

  const open = (attemptId: string) =>
    navigate({ name: "exam", params: { attemptId, examMode: true } });

  const start = async (test: ClassTestSummary) => {
    if (test.openAttemptId) return open(test.openAttemptId);
    const res = await runner.run(() => startClassTest(deps, test.id));
    if (res?.ok) open(res.value);
  };

  const endTour = () => {
    setTour(false);
    void Promise.resolve()
      .then(() => deps.api.student.completeExamTour())
      .catch(() => undefined);
  };

  const dialogs: ReactNode = (
    <>
      {details && !tour ? (
        <TestDetailsDialog
          test={details}
          busy={runner.busy}
          onStart={() => void start(details)}
          onTour={() => setTour(true)}
          onClose={() => setDetails(null)}
        />
      ) : null}
      {tour ? <ExamTour onDone={endTour} /> : null}
    </>
  );

  return { read, runner, start, showDetails: setDetails, dialogs };
}
