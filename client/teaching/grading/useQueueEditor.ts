import { useEffect, useState, useSyncExternalStore } from "react";
import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import { useMemberScope } from "../../core/ui/memberScope";
import { QueueEditor, type QueueEditorState } from "./queueEditor";

type Calls = { teacher: "gradeItem" | "gradingQueue" };

/**
 * The queue editor of one class test for as long as the screen shows it; a new school,
 * membership or class test gets a new editor, and the old one drops whatever is still coming.
 */
export function useQueueEditor(assignmentId: string): {
  editor: QueueEditor;
  state: QueueEditorState;
} {
  const api = useApi<Calls>();
  const member = useMember();
  const scope = useMemberScope();
  const schoolId = member.schoolId;
  const make = () => ({
    deps: [api, schoolId, assignmentId, scope] as const,
    editor: new QueueEditor({
      read: () => api.teacher.gradingQueue(schoolId, assignmentId),
      grade: (attemptId, request) =>
        api.teacher.gradeItem(schoolId, assignmentId, attemptId, request),
    }),
  });
  const [made, setMade] = useState(make);
  const current = [api, schoolId, assignmentId, scope];
  if (!made.deps.every((d, i) => Object.is(d, current[i]))) setMade(make());

  useEffect(() => {
    const detach = made.editor.attach();
    made.editor.reload();
    return detach;
  }, [made.editor]);

  const state = useSyncExternalStore(made.editor.subscribe, made.editor.getState);
  return { editor: made.editor, state };
}
