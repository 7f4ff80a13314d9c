import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import { ok } from "../../core/result";
import { useScreenRead } from "../../core/ui/useScreenRead";

type Calls = { teacher: "gradingQueue"; teacherRoster: "students" };

/** Student names for the ledger: the grading queue has them; a class's roster is the fallback. */
export function useLedgerNames(
  assignmentId: string,
  classroomId: string | null,
): Map<string, string> {
  const api = useApi<Calls>();
  const member = useMember();
  const read = useScreenRead(async () => {
    const names = new Map<string, string>();
    const queue = await api.teacher.gradingQueue(member.schoolId, assignmentId);
    if (queue.ok) for (const r of queue.value.rows) names.set(r.membershipId, r.displayName);
    if (names.size === 0 && classroomId) {
      const roster = await api.teacherRoster.students(member.schoolId, classroomId);
      if (roster.ok) for (const s of roster.value) names.set(s.membershipId, s.displayName);
    }
    return ok(names);
  }, [api, member.schoolId, assignmentId, classroomId]);
  return read.state.kind === "ready" ? read.state.value : new Map();
}
