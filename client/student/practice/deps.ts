import { useMemo } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import type { Api } from "../../core/service";
import type { KeyValueStore } from "../../core/store";

/** What the practice, results and progress screens use of the container and the member. */
export interface StudentDeps {
  api: Pick<Api, "student" | "attempts" | "bookmarks" | "progress">;
  store: KeyValueStore;
  schoolId: string;
  now(): number;
}

export function useStudentDeps(): StudentDeps {
  const app = useAppDeps();
  const member = useMember();
  return useMemo(
    () => ({ api: app.api, store: app.store, schoolId: member.schoolId, now: app.now }),
    [app, member.schoolId],
  );
}
