import { useEffect, useState, useSyncExternalStore } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import { useMemberScope } from "../../core/ui/memberScope";
import { QueueEditor, type QueueEditorState } from "./queueEditor";

const STARTING: QueueEditorState = { value: null, reading: true, error: null, saving: new Set() };
const nothing = () => () => undefined;
const starting = () => STARTING;

/**
 * The queue editor of one class test for as long as the screen shows it; a new school,
 * membership or class test gets a new editor, and the old one drops whatever is still coming.
 */
export function useQueueEditor(assignmentId: string): {
  editor: QueueEditor | null;
  state: QueueEditorState;
} {
  const { api } = useAppDeps();
  const member = useMember();
  const scope = useMemberScope();
  const [editor, setEditor] = useState<QueueEditor | null>(null);

  useEffect(() => {
    const schoolId = member.schoolId;
    const made = new QueueEditor({
      read: () => api.teacher.gradingQueue(schoolId, assignmentId),
      grade: (attemptId, request) =>
        api.teacher.gradeItem(schoolId, assignmentId, attemptId, request),
    });
    setEditor(made);
    made.reload();
    return () => made.dispose();
  }, [api, member.schoolId, assignmentId, scope]);

  const state = useSyncExternalStore(editor?.subscribe ?? nothing, editor?.getState ?? starting);
  return { editor, state };
}
